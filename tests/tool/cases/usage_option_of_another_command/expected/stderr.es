"--since" no es una opción de check; lo es de history
Ejecute con --help para más información.
