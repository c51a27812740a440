rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:14: NUMCATESTR=2, pero sigue 1 categoría: la cuenta pasa a ser 1
rkg.s:31: el archivo termina justo después de la puntuación de Luis en la categoría "Facil": se conserva como 120, aunque puede que falten cifras
rkg.s:34: el archivo termina antes de "NUMCATDESR=": la tabla no estándar queda vacía
rkg.s: se conserva: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
rkg.s.broken.2: el rkg.s rechazado, guardado byte a byte
rkg.s: guardado, tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
