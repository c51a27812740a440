rkg.s:12: el número de categorías de la tabla estándar 1025 está fuera de rango (de 0 a 1024)
    NUMCATESTR=1025&NUMCATDESR=0&ZZ=dfg
               ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
