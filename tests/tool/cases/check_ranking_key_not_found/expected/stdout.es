rkg.s:1: "NUMCATESTR=" (el número de categorías de la tabla estándar) no está en el archivo de aquí en adelante (aquí el archivo contiene "NUMCATSTR=1&REST0=Fa")
    NUMCATSTR=1&REST0=Facil$Luis~120&NUMCATD
    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
