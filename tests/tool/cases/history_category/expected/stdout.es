rkg.s.history, las más recientes primero, horas en UTC:
2026-12-21 12:00:00 ranking-tool remove:
  removed Max 20 at rank 2 of Arena in the standard table
2026-12-21 11:00:00 ranking: Max 5 no entró: por debajo de los diez de Arena en la tabla estándar
2026-12-21 10:15:00 ranking-tool remove:
  removed Eve 9 at rank 3 of Arena in the standard table
aquí se cambió rkg.s a mano; el historial no sabe qué cambió
2026-12-20 09:30:00 ranking: Zoe 150 entró en el puesto 1 de Arena en la tabla estándar
