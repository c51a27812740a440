rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s:31: la puntuación "99999999999" de Luis en la categoría "Facil" no cabe en 32 bits: la próxima ejecución escribe 2147483647
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 2 de Facil en la tabla estándar
