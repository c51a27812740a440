remove --rank necesita --table y --category
Ejecute con --help para más información.
