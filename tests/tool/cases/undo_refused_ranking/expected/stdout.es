rkg.s: repuesto desde rkg.s.bak; entradas añadidas: 8, quitadas: 0, movidas: 0
rkg.s.bak contiene ahora lo que contenía rkg.s: un archivo que no se carga como clasificación
entra Zoe 150 en el puesto 1 de Facil en la tabla estándar
entra Luis 120 en el puesto 2 de Facil en la tabla estándar
entra Ana 95 en el puesto 3 de Facil en la tabla estándar
entra Ana 80 en el puesto 1 de Medio en la tabla estándar
entra Eva 60 en el puesto 1 de Dificil en la tabla estándar
entra Ana 40 en el puesto 2 de Dificil en la tabla estándar
entra Ana 7 en el puesto 1 de Torneo en la tabla no estándar
entra Zoe 5 en el puesto 2 de Torneo en la tabla no estándar
