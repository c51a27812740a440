ranking-tool: la tabla estándar no tiene ninguna categoría; no ha cambiado nada
