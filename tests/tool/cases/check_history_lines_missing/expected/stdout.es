rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 2 entradas
warning: rkg.s.history: faltan líneas: no se pudo escribir un cambio posterior a 2026-12-22 08:00:00
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
