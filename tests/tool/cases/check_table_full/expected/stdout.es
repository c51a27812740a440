rkg.s: tabla estándar con 0 categorías y 0 entradas; tabla no estándar con 1024 categorías y 1024 entradas
data/dump.s: ganador "Eva", puntuación 5, tipo de partida no estándar, categoría "new"
próxima ejecución: la tabla no estándar está llena: el resultado no se anotaría
