ranking-tool: no hay ninguna categoría medio en la tabla no estándar; no ha cambiado nada
