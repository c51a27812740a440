cambiado el nombre de Medio a Normal & co en la tabla estándar
