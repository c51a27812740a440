ranking-tool: no hay ninguna entrada de Eva en la tabla no estándar; no ha cambiado nada
