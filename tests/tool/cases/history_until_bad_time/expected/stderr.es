--until: "2026-12-21T24:00:00Z" no es una fecha; indique un día o un segundo en UTC: 2026-12-21, 2026-12-21T10:15:00 o 2026-12-21T10:15:00Z
Ejecute con --help para más información.
