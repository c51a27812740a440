--start no se puede usar junto con --stop
Ejecute con --help para más información.
