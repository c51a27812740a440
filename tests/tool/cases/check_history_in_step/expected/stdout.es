rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 2 entradas
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
