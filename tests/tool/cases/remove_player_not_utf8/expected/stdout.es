quitada la entrada José 3 del puesto 1 de Niños en la tabla estándar
Niños en la tabla estándar tiene ahora 1 entrada
