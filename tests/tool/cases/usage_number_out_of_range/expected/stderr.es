--rank: "99999999999" está fuera del intervalo: de 1 a 2147483647
Ejecute con --help para más información.
