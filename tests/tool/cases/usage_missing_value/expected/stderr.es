--table necesita un valor
Ejecute con --help para más información.
