rkg.s.history, las más recientes primero, horas en UTC:
2026-12-21 10:15:00 ranking-tool remove:
  removed Eve 9 at rank 3 of Arena in the standard table
aquí se cambió rkg.s a mano; el historial no sabe qué cambió
2026-12-20 21:14:03 library: Ana 7 entró en el puesto 1 de Torneo, una categoría nueva al final de la tabla no estándar
2026-12-20 09:30:00 ranking: Zoe 150 entró en el puesto 1 de Arena en la tabla estándar
2026-12-20 08:00:00 ranking-tool history: se comenzó el historial
