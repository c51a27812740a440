quitadas todas las categorías de la tabla estándar: 3 categorías, 6 entradas
