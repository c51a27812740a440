check: el argumento "b" sobra
Ejecute con --help para más información.
