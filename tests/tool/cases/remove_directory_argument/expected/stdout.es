quitada la entrada Zoe 150 del puesto 1 de Facil en la tabla estándar
Facil en la tabla estándar tiene ahora 2 entradas
quitada la entrada Zoe 5 del puesto 2 de Torneo en la tabla no estándar
Torneo en la tabla no estándar tiene ahora 1 entrada
