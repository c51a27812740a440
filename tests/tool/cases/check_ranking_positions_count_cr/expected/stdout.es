rkg.s:37: el valor de "NUMCATDESR=" (desde el byte 51) llega al final del archivo: el archivo está cortado
    =Facil$Luis~120&\r\nNUMCATDESR=\r\n
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
