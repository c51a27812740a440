rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:14: NUMCATESTR=3, pero siguen 2 categorías: la cuenta pasa a ser 2
rkg.s: se conserva: tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s: guardado, tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
