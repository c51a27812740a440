rkg.s:35: NUMCATESTR=2 promete 2 categorías, pero solo sigue 1: no hay ninguna clave "REST" de aquí al final del archivo (aquí el archivo contiene "NUMCATDESR=0&ZZ=dfg")
    =Facil$Luis~120&NUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending.
rkg.s.bak se carga: tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 1 categoría y 1 entrada; contiene la clasificación de antes del último cambio de ranking-tool, sin lo que se anotó después: `ranking-tool undo --force` lo pone de nuevo como rkg.s y guarda el rkg.s rechazado como rkg.s.bak
Después, `ranking-tool repair` anota los resultados que esperan en rkg.s.pending.
La otra vía: `ranking-tool repair` por sí solo arregla rkg.s, conservando lo que pueda del archivo rechazado y anota esos resultados.
warning: rkg.s.pending: 1 resultado de partida espera a ser anotado (ranking-tool repair lo anota):
warning: rkg.s.pending:1: Zoe 150, tabla estándar, categoría "facil"
