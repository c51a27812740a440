rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s.bak: se carga: tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 0 categorías y 0 entradas; `ranking-tool undo` lo recupera entero en lugar de esta reparación, que sustituye rkg.s.bak por el rkg.s rechazado
rkg.s:14: NUMCATESTR=5, pero siguen 2 categorías (legibles: 1): la cuenta pasa a ser 1
rkg.s:59: se quita la categoría "Nivel 1" de la tabla estándar: al nombre del jugador 1 le falta el "~" final: el archivo está cortado, o falta el "~"
rkg.s:62: el archivo termina antes de "NUMCATDESR=": la tabla no estándar queda vacía
rkg.s: se conserva: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s: guardado, tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
