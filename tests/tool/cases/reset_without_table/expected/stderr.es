--table es obligatorio
Ejecute con --help para más información.
