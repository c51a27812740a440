rkg.s:35: "NUMCATDESR=" (el número de categorías de la tabla no estándar) no está en el archivo de aquí en adelante (aquí el archivo contiene "\x1ANUMCATDESR=0&ZZ=dfg"); el 0x1A del byte 35 termina el archivo para el programa
    =Facil$Luis~120&\x1ANUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
