rkg.s:20: el nombre de la categoría 1 de 1 de la tabla estándar está en blanco (su primer byte es un NUL)
    CATESTR=1&REST0=\x00$Luis~120&NUMCATDESR=0&
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
