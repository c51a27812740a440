rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s:1: "__ultimaPuntuacion=" (la puntuación) no está en el archivo de aquí en adelante (aquí el archivo contiene "__ultimaPuntuacio=15")
    __ultimaPuntuacio=150&__ultimoGanador=Zo
    ^
Hasta que se arregle data/dump.s, ninguna ejecución introduce nada y rkg.s queda como está; el juego vuelve a escribir el archivo al final de cada partida.
