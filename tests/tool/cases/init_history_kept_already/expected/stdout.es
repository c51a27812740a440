data: creada en GAME
rkg.s: creado en GAME, con las dos tablas vacías
