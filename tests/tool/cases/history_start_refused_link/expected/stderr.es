rkg.s.history: un enlace simbólico, y no un archivo propio de la carpeta del juego (en GAME): quítelo; no ha cambiado nada
