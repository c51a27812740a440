--table: "other" no es ni standard ni non-standard
Ejecute con --help para más información.
