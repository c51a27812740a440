rkg.s:26: el nombre del jugador 1 de la categoría "Facil" no se cierra con un "~" antes del final del archivo: el archivo está cortado, o falta el "~"
    R=1&REST0=Facil$Luis 120&NUMCATDESR=0&ZZ
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
