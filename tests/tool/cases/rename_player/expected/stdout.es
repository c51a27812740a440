cambiado el nombre de Ana 95 en el puesto 3 de Facil en la tabla estándar a Anita
cambiado el nombre de Ana 80 en el puesto 1 de Medio en la tabla estándar a Anita
cambiado el nombre de Ana 40 en el puesto 2 de Dificil en la tabla estándar a Anita
