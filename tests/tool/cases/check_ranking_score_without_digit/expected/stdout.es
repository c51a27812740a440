rkg.s:39: la puntuación del jugador 2 de la categoría "Facil" no tiene ninguna cifra
    il$Luis~120$Ana~-&NUMCATDESR=0&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
