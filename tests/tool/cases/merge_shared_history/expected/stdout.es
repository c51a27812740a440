entra Ana 200 en el puesto 1 de Facil en la tabla estándar
entra Eva 30 en el puesto 2 de Nuevo, una categoría nueva al final de la tabla estándar
entra Eva 30 en el puesto 1 de Nuevo en la tabla estándar
entra Zoe 6 en el puesto 2 de Torneo en la tabla no estándar
fusionado GAME/other: entradas anotadas: 4, que volvieron a quedar fuera: 0, por debajo de los diez: 0, sin sitio: 0, que ya tenían ambas y quedan como estaban: 3
