tabla  categoría  puesto  jugador  puntuación
