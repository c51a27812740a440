rkg.s: tabla estándar con 1 categoría y 10 entradas; tabla no estándar con 0 categorías y 0 entradas
data/dump.s: ganador "Zoe", puntuación 9, tipo de partida estándar, categoría "Facil"
próxima ejecución: la puntuación queda por debajo de las diez de Facil: no cambia nada
