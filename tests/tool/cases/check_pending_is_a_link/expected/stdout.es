rkg.s:57: el nombre del jugador 2 de la categoría "Nivel 1" no se cierra con un "~" antes del final del archivo: el archivo está cortado, o falta el "~"
    Nivel 1$Eva~300$Ma
                    ^
Hasta que se arregle rkg.s y se quite rkg.s.pending, el resultado de cada partida se pierde.
warning: rkg.s.pending: un enlace simbólico, y no un archivo propio de la carpeta del juego (en GAME): quítelo; mientras esté ahí, las ejecuciones no pueden guardar un resultado que no pueden anotar, y se pierde
