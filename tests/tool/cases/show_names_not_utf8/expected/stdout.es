tabla         categoría  puesto  jugador          puntuación
standard      Niños           1  José                    300
standard      Niños           2  €uro \u0081             200
standard      Niños           3  Line\u000Abreak           5
standard      Niñas           1  Zoë                      90
non-standard  Ã±ñ             1  “quoted”                 -1
