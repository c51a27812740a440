bad.json:/\u001B]0;title\u0007: no es una clave de este lugar; las claves son standard y non_standard
bad.json:/standard/0/entries/0/a\u0000b: no es una clave de este lugar; las claves son player, player_bytes, score y date
bad.json:/standard/0/entries/1/player: no es el texto de player_bytes, que se lee "\u001B[2J"
import: bad.json se rechaza; no ha cambiado nada
