ranking-tool: el nombre nuevo "$5": tiene un "$", que en rkg.s termina el nombre de una categoría; no ha cambiado nada
