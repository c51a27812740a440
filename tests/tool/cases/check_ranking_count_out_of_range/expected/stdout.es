rkg.s:25: el número de categorías de la tabla no estándar -1 está fuera de rango (de 0 a 1024)
    TR=0&NUMCATDESR=-1&ZZ=dfg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
