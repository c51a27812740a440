rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s:62: "__tipoJuego=" no está en el archivo de aquí en adelante (aquí el archivo contiene "__categoriaJuego=fac"); se pasó por alto una clave anterior, con su valor en el byte 53: las cuatro claves deben ir en orden, cada valor terminado en "&" (el ganador se leyó como "&__tipoJuego=estandar")
    oJuego=estandar&__categoriaJuego=facil&
                    ^
Hasta que se arregle data/dump.s, ninguna ejecución introduce nada y rkg.s queda como está; el juego vuelve a escribir el archivo al final de cada partida.
