tabla         categoría  puesto  jugador  puntuación
standard      Facil           1  Luis            120
standard      Facil           2  Ana              95
standard      Nivel 1         1  Eva             300
non-standard  Dificil         1  Eva              -5
