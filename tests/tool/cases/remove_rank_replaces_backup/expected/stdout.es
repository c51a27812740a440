quitada la entrada Zoe 5 del puesto 2 de Torneo en la tabla no estándar
