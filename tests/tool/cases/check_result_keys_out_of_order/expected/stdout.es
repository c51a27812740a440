rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s:44: "__ultimoGanador=" no está en el archivo de aquí en adelante (aquí el archivo contiene "__tipoJuego=estandar"); se pasó por alto una clave anterior, con su valor en el byte 17: las cuatro claves deben ir en orden, cada valor terminado en "&"
    aPuntuacion=150&__tipoJuego=estandar&__c
                    ^
Hasta que se arregle data/dump.s, ninguna ejecución introduce nada y rkg.s queda como está; el juego vuelve a escribir el archivo al final de cada partida.
