rkg.s:24: un nombre de jugador de 45 bytes en la categoría "Cat" supera los 39 bytes que puede tener un nombre
    STR=1&REST0=Cat$ABCDEFGHIJKLMNOPQRSTUVWX
                    ^
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
