rkg.s.history, las más recientes primero, horas en UTC:
2026-12-21 11:00:00 ranking: Max 5 no entró: por debajo de los diez de Arena en la tabla estándar
