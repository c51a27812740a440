--rank: "0x1" no es un número entero en cifras decimales
Ejecute con --help para más información.
