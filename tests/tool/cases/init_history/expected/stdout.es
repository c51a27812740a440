data: creada en GAME
rkg.s: creado en GAME, con las dos tablas vacías
rkg.s.history: comenzado en GAME; desde ahora cada cambio de rkg.s tendrá en él una línea
