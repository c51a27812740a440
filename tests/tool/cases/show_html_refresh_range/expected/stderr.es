--refresh: "86401" está fuera del intervalo: de 1 a 86400
Ejecute con --help para más información.
