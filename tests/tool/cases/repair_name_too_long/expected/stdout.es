rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:35: se quitan la entrada 2 y las siguientes de la categoría "Facil" de la tabla estándar: el nombre del jugador 2, de 45 bytes, pasa de 39
rkg.s: se conserva: tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s: guardado, tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
