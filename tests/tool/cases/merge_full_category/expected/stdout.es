no entra: Low 1 queda por debajo de los diez de Facil en la tabla estándar
entra Top 1000 en el puesto 1 de Facil en la tabla estándar; P9 91 queda fuera
fusionado GAME/other: entradas anotadas: 1, que volvieron a quedar fuera: 0, por debajo de los diez: 1, sin sitio: 0, que ya tenían ambas y quedan como estaban: 0
