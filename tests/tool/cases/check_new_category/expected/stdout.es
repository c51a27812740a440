rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
data/dump.s: ganador "Eva", puntuación 7, tipo de partida no estándar, categoría "Copa"
próxima ejecución: Eva 7 entra en el puesto 1 de Copa, una categoría nueva al final de la tabla no estándar
