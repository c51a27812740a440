ranking-tool: el nombre nuevo "A category name of 32 bytes long": 32 bytes, más de 31; no ha cambiado nada
