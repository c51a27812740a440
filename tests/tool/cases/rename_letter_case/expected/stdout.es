cambiado el nombre de Facil a FACIL en la tabla estándar
