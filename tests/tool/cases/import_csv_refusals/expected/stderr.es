bad.csv: línea 2: la puntuación "12a" no es un número
bad.csv: línea 5: el puesto 3 de "Medio" no está en la fila siguiente a su puesto 2: los puestos de una categoría van 1, 2, 3, ... en filas seguidas
bad.csv: línea 6: la tabla "simple" no es ni standard ni non-standard
bad.csv: línea 7: la categoría "Pa$ta": tiene un "$" en el byte 3, donde rkg.s terminaría el nombre de una categoría
bad.csv: línea 8: 6 campos donde la cabecera tiene 5
bad.csv: línea 10: la puntuación 9 es mayor que el 1 del puesto 1: las entradas van de mejor a peor
bad.csv: línea 11: puesto 11, pero una categoría tiene como mucho 10 entradas
bad.csv: línea 12: la puntuación 99999999999 está fuera del rango de 32 bits (-2147483648 a 2147483647)
bad.csv: línea 13: un campo entre comillas no se cierra: falta una "
import: bad.csv se rechaza; no ha cambiado nada
