rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 2 entradas
warning: rkg.s.history: 1 línea no es una línea del historial: se omite
warning: rkg.s.history: su última línea está cortada (50 bytes sin fin de línea: se interrumpió una escritura): se omite
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
