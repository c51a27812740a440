quitada la entrada Zoe 150 del puesto 1 de Facil en la tabla estándar; Luis 120 sube al puesto 1 y las entradas de debajo también suben
