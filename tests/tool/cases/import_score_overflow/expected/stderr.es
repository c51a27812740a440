bad.json:/standard/0/entries/1/score: 1e400 está fuera del rango de 32 bits (-2147483648 a 2147483647)
import: bad.json se rechaza; no ha cambiado nada
