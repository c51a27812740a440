cambiado el nombre de Ana 7 en el puesto 1 de Torneo en la tabla no estándar a Zoe
Zoe tiene ahora 2 entradas en Torneo en la tabla no estándar
