ranking-tool: Facil en la tabla estándar tiene 3 entradas: no hay puesto 4; no ha cambiado nada
