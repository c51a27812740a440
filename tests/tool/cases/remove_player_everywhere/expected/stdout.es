quitada la entrada Ana 95 del puesto 3 de Facil en la tabla estándar
Facil en la tabla estándar tiene ahora 2 entradas
quitada la entrada Ana 80 del puesto 1 de Medio en la tabla estándar
Medio no tenía otra entrada y desaparece; la categoría siguiente sube un puesto
quitada la entrada Ana 40 del puesto 2 de Dificil en la tabla estándar
Dificil en la tabla estándar tiene ahora 1 entrada
quitada la entrada Ana 7 del puesto 1 de Torneo en la tabla no estándar
Torneo en la tabla no estándar tiene ahora 1 entrada
