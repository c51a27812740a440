quitada la entrada Kai 30 del puesto 10 de Facil en la tabla estándar
