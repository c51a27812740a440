importado desde new.json: entradas añadidas: 2, quitadas: 8, movidas: 0
entra José 3 en el puesto 1 de Niños en la tabla estándar
entra José 2 en el puesto 2 de Niños en la tabla estándar
sale Zoe 150, que tenía el puesto 1 de Facil en la tabla estándar
sale Luis 120, que tenía el puesto 2 de Facil en la tabla estándar
sale Ana 95, que tenía el puesto 3 de Facil en la tabla estándar
sale Ana 80, que tenía el puesto 1 de Medio en la tabla estándar
sale Eva 60, que tenía el puesto 1 de Dificil en la tabla estándar
sale Ana 40, que tenía el puesto 2 de Dificil en la tabla estándar
sale Ana 7, que tenía el puesto 1 de Torneo en la tabla no estándar
sale Zoe 5, que tenía el puesto 2 de Torneo en la tabla no estándar
