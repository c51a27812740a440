rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s.broken: hay en GAME un rkg.s rechazado que repair apartó; quítelo cuando ya no necesite nada de él
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
