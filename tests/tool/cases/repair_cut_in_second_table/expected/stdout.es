rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:75: se quita una categoría de la tabla no estándar: a su nombre le falta el "$" final: el archivo está cortado, o falta el "$"
rkg.s: se conserva: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 1 entrada
rkg.s.pending:1: Max 7 entra en el puesto 1 de Copa, una categoría nueva al final de la tabla no estándar
rkg.s: entra Max 7, ahora en el puesto 1 de "Copa" en la tabla no estándar
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s.pending: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 2 categorías y 2 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
