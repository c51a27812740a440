rename necesita --player, o --table con --category
Ejecute con --help para más información.
