data: creada en GAME
rkg.s.history: comenzado en GAME; desde ahora cada cambio de rkg.s tendrá en él una línea
rkg.s: reemplazado en GAME por una clasificación vacía (contenía: tabla estándar con 1 categoría y 2 entradas; tabla no estándar con 0 categorías y 0 entradas)
