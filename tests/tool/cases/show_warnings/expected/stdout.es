tabla     categoría  puesto  jugador  puntuación
standard  Facil           1  Ana              95
standard  Facil           2  Luis            120
