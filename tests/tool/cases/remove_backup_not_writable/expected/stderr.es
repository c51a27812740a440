rkg.s.bak: no se puede escribir en GAME; no ha cambiado nada
