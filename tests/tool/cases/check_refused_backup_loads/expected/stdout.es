rkg.s:35: NUMCATESTR=2 promete 2 categorías, pero solo sigue 1: no hay ninguna clave "REST" de aquí al final del archivo (aquí el archivo contiene "NUMCATDESR=0&ZZ=dfg")
    =Facil$Luis~120&NUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending.
rkg.s.bak se carga: tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 1 categoría y 1 entrada; `ranking-tool undo` lo pone de nuevo como rkg.s y guarda el rkg.s rechazado como rkg.s.bak
La otra vía: `ranking-tool repair` arregla rkg.s, conservando lo que pueda del archivo rechazado.
