rkg.s: rechazado por el programa; se conserva lo que aún se lee
rkg.s:64: se quitan la entrada 2 y las siguientes de la categoría "Nivel 1" de la tabla estándar: al nombre del jugador 2 le falta el "~" final: el archivo está cortado, o falta el "~"
rkg.s:66: el archivo termina antes de "NUMCATDESR=": la tabla no estándar queda vacía
rkg.s: se conserva: tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 0 categorías y 0 entradas
rkg.s.pending:1: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
rkg.s: entra Zoe 150, ahora en el puesto 1 de "Facil" en la tabla estándar
rkg.s.broken: el rkg.s rechazado, guardado byte a byte
rkg.s.pending: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 2 categorías y 4 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
