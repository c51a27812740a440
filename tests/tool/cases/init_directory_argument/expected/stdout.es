data: creada en GAME/sub
rkg.s: creado en GAME/sub, con las dos tablas vacías
