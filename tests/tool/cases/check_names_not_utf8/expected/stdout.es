rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s: ganador "Zoé", puntuación 400, tipo de partida estándar, categoría "NIñOS"
próxima ejecución: Zoé 400 entra en el puesto 1 de Niños en la tabla estándar
