ranking-tool: el nombre nuevo "": vacío; no ha cambiado nada
