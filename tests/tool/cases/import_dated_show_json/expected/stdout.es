no ha cambiado nada: rkg.s ya tiene esa clasificación
