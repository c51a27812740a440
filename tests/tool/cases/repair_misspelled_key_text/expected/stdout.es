rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:14: NUMCATESTR=2, pero sigue 1 categoría: la cuenta pasa a ser 1
rkg.s:36: se quitan 23 bytes que no forman parte de ninguna categoría: "RETS1=Difícil$Eva~300&", que parece una categoría con la clave mal escrita
rkg.s: se conserva: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s: guardado, tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
