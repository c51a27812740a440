remove necesita --rank (con --table y --category) o --player
Ejecute con --help para más información.
