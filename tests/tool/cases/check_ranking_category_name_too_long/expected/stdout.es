rkg.s:33: un nombre de categoría de 35 bytes en la tabla no estándar supera los 31 bytes que puede tener un nombre
    CATDESR=1&RDES0=Categoria de nombre larg
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
