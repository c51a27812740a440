rkg.s.history: comenzado en GAME; desde ahora cada cambio de rkg.s tendrá en él una línea
