merge: la otra clasificación (GAME/other) se rechaza:
rkg.s:34: NUMCATESTR=2 promete 2 categorías, pero solo sigue 1: no hay ninguna clave "REST" de aquí al final del archivo (aquí el archivo contiene "NUMCATDESR=0&ZZ=dfg")
    0=Facil$Zoe~150&NUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
