--csv no se puede usar junto con --html
Ejecute con --help para más información.
