rkg.s: tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s: las categorías "Facil" y "FACIL" de la tabla estándar solo se distinguen en mayúsculas y minúsculas: todos los resultados van a "Facil", y "FACIL" nunca recibe ninguno
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
