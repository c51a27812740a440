history --start y --stop no admiten otra opción que DIR
Ejecute con --help para más información.
