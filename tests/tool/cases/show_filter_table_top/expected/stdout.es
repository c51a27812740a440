tabla     categoría  puesto  jugador  puntuación
standard  Facil           1  Zoe             150
standard  Medio           1  Ana              80
standard  Dificil         1  Eva              60
