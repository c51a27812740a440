ranking-tool: no hay ninguna categoría Nada en la tabla estándar; no ha cambiado nada
