rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s:65: el valor de "__categoriaJuego=" (desde el byte 82) llega al final del archivo sin el "&" que lo cierra: el archivo está cortado, o falta el "&"
    oJuego=estandar&__categoriaJuego=facil
                    ^
Hasta que se arregle data/dump.s, ninguna ejecución introduce nada y rkg.s queda como está; el juego vuelve a escribir el archivo al final de cada partida.
