ranking-tool: el nombre nuevo "E~va": tiene un "~" en el byte 2, donde rkg.s terminaría el nombre de un jugador; no ha cambiado nada
