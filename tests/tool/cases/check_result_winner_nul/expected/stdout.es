rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s:40: el ganador está en blanco (su primer byte es un NUL)
    __ultimoGanador=\x00&__tipoJuego=estandar&_
                    ^
Hasta que se arregle data/dump.s, ninguna ejecución introduce nada y rkg.s queda como está; el juego vuelve a escribir el archivo al final de cada partida.
