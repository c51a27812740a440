rkg.s: no se encuentra: notes.txt es un archivo, no una carpeta; indique la carpeta del juego, la que contiene rkg.s
