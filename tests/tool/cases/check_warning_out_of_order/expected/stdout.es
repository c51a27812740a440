rkg.s: tabla estándar con 1 categoría y 2 entradas; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s:14: las entradas de la categoría "Facil" están desordenadas (la entrada 2 puntúa más que la anterior): la próxima ejecución mantiene ese orden y coloca una puntuación nueva como si estuvieran ordenadas
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
