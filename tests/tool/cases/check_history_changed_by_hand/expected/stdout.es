rkg.s: tabla estándar con 1 categoría y 3 entradas; tabla no estándar con 1 categoría y 1 entrada
warning: rkg.s se cambió a mano después de 2026-12-22 08:00:00; el historial no sabe qué cambió
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
