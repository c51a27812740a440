data: no es una carpeta (en GAME)
