data: creada en GAME
rkg.s: reemplazado en GAME por una clasificación vacía (contenía: un archivo que no se carga como clasificación)
