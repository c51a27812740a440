rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
warning: rkg.s.pending: 2 resultados de partidas esperan a ser anotados (ranking-tool repair los anota), del más antiguo al más reciente:
warning: rkg.s.pending:1: Zoe 150, tabla estándar, categoría "facil"
warning: rkg.s.pending:89: un registro cortado (33 bytes): repair lo omite
warning: rkg.s.pending:122: Max 7, tabla no estándar, categoría "Copa"
data/dump.s: ganador "Zoe", puntuación 150, tipo de partida estándar, categoría "facil"
próxima ejecución: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
