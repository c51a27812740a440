rkg.s.history: algo que no es un archivo normal (una carpeta, un FIFO o un dispositivo), y no un archivo propio de la carpeta del juego (en GAME): quítelo; no ha cambiado nada
