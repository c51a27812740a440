ranking-tool: no hay ninguna entrada de ana en ninguna de las dos tablas; no ha cambiado nada
