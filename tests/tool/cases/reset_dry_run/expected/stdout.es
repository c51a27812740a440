simulación, no se ha escrito nada; el cambio sería:
  quitadas todas las categorías de la tabla no estándar: 1 categoría, 2 entradas
