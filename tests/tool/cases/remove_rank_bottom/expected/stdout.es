quitada la entrada Ana 95 del puesto 3 de Facil en la tabla estándar
