no se queda: Bo 40 entró en Facil en la tabla estándar, pero las entradas fusionadas después la dejaron fuera de los diez
entra Ana 50 en el puesto 10 de Facil en la tabla estándar
fusionado GAME/other: entradas anotadas: 2, que volvieron a quedar fuera: 1, por debajo de los diez: 0, sin sitio: 0, que ya tenían ambas y quedan como estaban: 0
