GAME/nosuch: creada
data: creada en GAME/nosuch
rkg.s: creado en GAME/nosuch, con las dos tablas vacías
