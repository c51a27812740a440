bad.json:/standard/0/name: vacío
bad.json:/standard/1/name: 32 bytes, más de 31
bad.json:/standard/2/name: tiene un "$" en el byte 6, donde rkg.s terminaría el nombre de una categoría
bad.json:/standard/3/entries: sin entradas: una categoría tiene al menos una
bad.json:/standard/4/entries: 11 entradas, más de 10
bad.json:/standard/5/entries/1/score: 2 es mayor que el 1 anterior: las entradas van de mejor a peor
bad.json:/standard/6/entries/0/score: 2147483648 está fuera del rango de 32 bits (-2147483648 a 2147483647)
bad.json:/standard/6/entries/1/score: no es un número entero
bad.json:/standard/6/entries/2/score: no es un número
bad.json:/standard/7/entries/0/player: vacío
bad.json:/standard/7/entries/1/player: tiene un "~" en el byte 2, donde rkg.s terminaría el nombre de un jugador
bad.json:/standard/7/entries/2/player: tiene un retorno de carro (CR) en el byte 3, que se pierde al leer rkg.s
bad.json:/standard/7/entries/3/player: tiene un carácter NUL en el byte 4, que en rkg.s termina un nombre
bad.json:/standard/7/entries/4/player: 40 bytes, más de 39
bad.json:/standard/7/entries/5/player: no es el texto de player_bytes, que se lee "Jos"
bad.json:/standard/7/entries/6/player_bytes: no es una cadena de dígitos hexadecimales, dos por byte
bad.json:/standard/7/entries/7/player: tiene el carácter 0x1A (Ctrl+Z) en el byte 4, donde la lectura de rkg.s terminaría el archivo
bad.json:/standard/8/colour: no es una clave de este lugar; las claves son name, name_bytes y entries
bad.json:/standard/8/entries/0/rank: no es una clave de este lugar; las claves son player, player_bytes, score y date
import: bad.json se rechaza; no ha cambiado nada
