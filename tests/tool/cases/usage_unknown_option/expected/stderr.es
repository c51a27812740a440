"--bogus" no es una opción de show
Ejecute con --help para más información.
