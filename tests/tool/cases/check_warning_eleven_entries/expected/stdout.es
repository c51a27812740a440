rkg.s: tabla estándar con 1 categoría y 10 entradas; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s:14: la categoría "Facil" de la tabla estándar tiene 11 entradas: la próxima ejecución conserva las diez primeras
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar; J 2 queda fuera
