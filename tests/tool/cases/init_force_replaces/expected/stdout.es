data: creada en GAME
rkg.s: reemplazado en GAME por una clasificación vacía (contenía: tabla estándar con 3 categorías y 6 entradas; tabla no estándar con 1 categoría y 2 entradas)
