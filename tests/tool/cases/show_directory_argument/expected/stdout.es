tabla     categoría  puesto  jugador  puntuación
standard  Facil           1  Luis            120
