rkg.s:35: NUMCATESTR=2 promete 2 categorías, pero solo sigue 1: no hay ninguna clave "REST" de aquí al final del archivo (aquí el archivo contiene "NUMCATDESR=0&ZZ=dfg")
    =Facil$Luis~120&NUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
warning: rkg.s.pending: 1 resultado de partida espera a ser anotado (ranking-tool repair lo anota):
warning: rkg.s.pending:1: Zoe 150, tabla estándar, categoría "facil"
