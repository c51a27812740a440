rkg.s: repuesto desde rkg.s.bak, con --force; entradas añadidas: 1, quitadas: 2, movidas: 1
Luis 120 pasa del puesto 2 al puesto 1 de Facil en la tabla estándar
entra Ana 95 en el puesto 2 de Facil en la tabla estándar
sale Zoe 150, que tenía el puesto 1 de Facil en la tabla estándar
sale Max 7, que tenía el puesto 1 de Copa en la tabla no estándar
rkg.s.bak: contiene ahora lo que contenía rkg.s; un segundo undo lo repone
