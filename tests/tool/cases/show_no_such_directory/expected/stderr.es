rkg.s: no se encuentra: no existe la carpeta nosuch
