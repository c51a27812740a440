simulación, no se ha escrito nada; el cambio sería:
  rkg.s: repuesto desde rkg.s.bak; entradas añadidas: 0, quitadas: 8, movidas: 0
  sale Zoe 150, que tenía el puesto 1 de Facil en la tabla estándar
  sale Luis 120, que tenía el puesto 2 de Facil en la tabla estándar
  sale Ana 95, que tenía el puesto 3 de Facil en la tabla estándar
  sale Ana 80, que tenía el puesto 1 de Medio en la tabla estándar
  sale Eva 60, que tenía el puesto 1 de Dificil en la tabla estándar
  sale Ana 40, que tenía el puesto 2 de Dificil en la tabla estándar
  sale Ana 7, que tenía el puesto 1 de Torneo en la tabla no estándar
  sale Zoe 5, que tenía el puesto 2 de Torneo en la tabla no estándar
  rkg.s.bak: contiene ahora lo que contenía rkg.s; un segundo undo lo repone
