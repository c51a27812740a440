rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:14: NUMCATESTR=2, pero sigue 1 categoría: la cuenta pasa a ser 1
rkg.s:35: se quitan 22 bytes que no forman parte de ninguna categoría: "RETS1=Nivel 1$Eva~300&", que parece una categoría con la clave mal escrita
rkg.s: se conserva: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 0 categorías y 0 entradas
rkg.s.pending:1: Ida 1 entra en el puesto 1 de Nivel 1, una categoría nueva al final de la tabla estándar
rkg.s: entra Ida 1, ahora en el puesto 1 de "Nivel 1" en la tabla estándar
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s.pending: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
