ranking-tool: no hay ninguna categoría Facil en la tabla no estándar; no ha cambiado nada
