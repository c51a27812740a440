rkg.s: tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 1 categoría y 1 entrada
data/dump.s: ganador "Ana Maria", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Ana Maria 150 entra en el puesto 1 de Facil en la tabla estándar
