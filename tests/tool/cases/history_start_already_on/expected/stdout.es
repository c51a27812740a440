rkg.s.history: ya se lleva en GAME; no ha cambiado nada
