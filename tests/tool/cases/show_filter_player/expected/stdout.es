tabla         categoría  puesto  jugador  puntuación
standard      Facil           3  Ana              95
standard      Medio           1  Ana              80
standard      Dificil         2  Ana              40
non-standard  Torneo          1  Ana               7
