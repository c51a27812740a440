bad.json:/standard/0/entries/0/score: 10000000000.0 está fuera del rango de 32 bits (-2147483648 a 2147483647)
bad.json:/standard/0/entries/1/score: -10000000000.0 está fuera del rango de 32 bits (-2147483648 a 2147483647)
bad.json:/standard/0/entries/2/score: 1e+20 está fuera del rango de 32 bits (-2147483648 a 2147483647)
bad.json:/standard/0/entries/3/score: 10.0 no está escrito como número entero: sin "." ni exponente
bad.json:/standard/0/entries/4/score: no es un número entero
bad.json:/standard/0/entries/5/score: -2147483649 está fuera del rango de 32 bits (-2147483648 a 2147483647)
import: bad.json se rechaza; no ha cambiado nada
