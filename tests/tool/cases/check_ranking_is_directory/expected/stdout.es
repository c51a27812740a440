rkg.s: es una carpeta, no un archivo (en GAME)
