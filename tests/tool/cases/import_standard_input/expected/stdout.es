importado desde la entrada estándar: entradas añadidas: 4, quitadas: 8, movidas: 0
entra Ana Maria 300 en el puesto 1 de Copa en la tabla estándar
entra Luis & <Co> 300 en el puesto 2 de Copa en la tabla estándar
entra Zoe -2147483648 en el puesto 3 de Copa en la tabla estándar
sale Zoe 150, que tenía el puesto 1 de Facil en la tabla estándar
sale Luis 120, que tenía el puesto 2 de Facil en la tabla estándar
sale Ana 95, que tenía el puesto 3 de Facil en la tabla estándar
sale Ana 80, que tenía el puesto 1 de Medio en la tabla estándar
sale Eva 60, que tenía el puesto 1 de Dificil en la tabla estándar
sale Ana 40, que tenía el puesto 2 de Dificil en la tabla estándar
entra Eva 2147483647 en el puesto 1 de Torneo 1 en la tabla no estándar
sale Ana 7, que tenía el puesto 1 de Torneo en la tabla no estándar
sale Zoe 5, que tenía el puesto 2 de Torneo en la tabla no estándar
