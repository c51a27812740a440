rkg.s: repuesto desde rkg.s.bak; entradas añadidas: 1, quitadas: 0, movidas: 0
entra Ana 95 en el puesto 2 de Facil en la tabla estándar
rkg.s.bak: contiene ahora lo que contenía rkg.s; un segundo undo lo repone
