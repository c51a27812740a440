quitada la entrada Ana 40 del puesto 2 de Dificil en la tabla estándar
Dificil en la tabla estándar tiene ahora 1 entrada
