rkg.s: se carga, pero la próxima ejecución quitaría las categorías que pasan de una cuenta
rkg.s:14: NUMCATESTR=1, pero siguen 2 categorías: la cuenta pasa a ser 2
rkg.s: se conserva: tabla estándar con 2 categorías y 2 entradas; tabla no estándar con 0 categorías y 0 entradas
rkg.s.pending:1: Ida 1 entra en el puesto 2 de Nivel 1 en la tabla estándar
rkg.s: entra Ida 1, ahora en el puesto 2 de "Nivel 1" en la tabla estándar
rkg.s.broken: el rkg.s anterior, guardado byte a byte
rkg.s.pending: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 2 categorías y 3 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
