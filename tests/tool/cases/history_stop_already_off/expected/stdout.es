rkg.s.history: no se lleva en GAME; no ha cambiado nada
