ranking-tool: Dificil ya es una categoría de la tabla estándar; no ha cambiado nada
