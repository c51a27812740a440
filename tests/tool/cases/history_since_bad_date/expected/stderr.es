--since: "2026-02-30" no es una fecha; indique un día o un segundo en UTC: 2026-12-21, 2026-12-21T10:15:00 o 2026-12-21T10:15:00Z
Ejecute con --help para más información.
