rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s:33: la puntuación de Luis en la categoría "Facil" se lee como 12 y le sigue "abc$Ana~5&": la próxima ejecución escribe 12 y quita el resto
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
