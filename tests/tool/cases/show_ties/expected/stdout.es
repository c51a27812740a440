tabla     categoría  puesto  jugador  puntuación
standard  Facil           1  Zoe             150
standard  Facil          2=  Luis            120
standard  Facil          2=  Ana             120
standard  Facil          2=  Eva             120
standard  Facil          5=  Kai              90
standard  Facil          5=  Max              90
