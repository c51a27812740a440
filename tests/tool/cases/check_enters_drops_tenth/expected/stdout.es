rkg.s: tabla estándar con 1 categoría y 10 entradas; tabla no estándar con 0 categorías y 0 entradas
data/dump.s: ganador "Zoe", puntuación 80, tipo de partida estándar, categoría "FACIL"
próxima ejecución: Zoe 80 entra en el puesto 3 de Facil en la tabla estándar; J 10 queda fuera
