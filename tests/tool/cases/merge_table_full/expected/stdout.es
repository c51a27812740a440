no entra: Ana 5 de Nuevo: la tabla estándar está llena
entra Ana 50 en el puesto 1 de C7 en la tabla estándar
fusionado GAME/other: entradas anotadas: 1, que volvieron a quedar fuera: 0, por debajo de los diez: 0, sin sitio: 1, que ya tenían ambas y quedan como estaban: 0
