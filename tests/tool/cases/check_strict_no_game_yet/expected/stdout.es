rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s:35: NUMCATESTR=1, pero REST1= sigue en el byte 35: la próxima ejecución quita esa categoría
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
