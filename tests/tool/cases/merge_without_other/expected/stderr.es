OTHER_DIR es obligatorio
Ejecute con --help para más información.
