rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s: ganador "~Ana_Maria_de_los_Angeles_Garcia_Lopez_", puntuación 0, tipo de partida estándar, categoría "$Nivel_uno_de_los_muy_dificiles"
próxima ejecución: ~Ana_Maria_de_los_Angeles_Garcia_Lopez_ 0 entra en el puesto 1 de $Nivel_uno_de_los_muy_dificiles, una categoría nueva al final de la tabla estándar
