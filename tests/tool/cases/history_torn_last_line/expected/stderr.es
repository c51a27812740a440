warning: rkg.s.history: 1 línea no es una línea del historial: se omite
warning: rkg.s.history: su última línea está cortada (50 bytes sin fin de línea: se interrumpió una escritura): se omite
