rkg.s.history, las más recientes primero, horas en UTC:
rkg.s se cambió a mano después de 2026-12-22 08:00:00; el historial no sabe qué cambió
2026-12-22 08:00:00 ranking-tool rename:
  renamed Torneo to Copa in the non-standard table
2026-12-22 07:45:10 ranking: Zoë 1 no entró: no hay sitio para una categoría nueva Torneo en la tabla no estándar
aquí faltan líneas: no se pudo escribir el historial
