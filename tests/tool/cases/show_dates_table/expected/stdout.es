tabla         categoría  puesto  jugador  puntuación  fecha
standard      Facil           1  Luis            120  2026-12-21 10:15:00
standard      Facil          2=  Ana              95  2026-12-20 21:14:03
standard      Facil          2=  Ana              95  2026-12-20 09:30:00
standard      Nivel 1         1  Eva             300
non-standard  Dificil         1  Eva              -5  2026-12-21 11:00:00
