quitada la entrada Ana 7 del puesto 1 de Torneo en la tabla no estándar
Torneo en la tabla no estándar tiene ahora 1 entrada
