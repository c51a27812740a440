rkg.s.pending:1: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar; J 10 queda fuera
rkg.s.pending:89: Max 7 entra en el puesto 1 de Copa, una categoría nueva al final de la tabla no estándar
rkg.s.pending:172: Low 5: la puntuación queda por debajo de las diez de Facil: no cambia nada
rkg.s: entra Zoe 150, ahora en el puesto 1 de "Facil" en la tabla estándar
rkg.s: entra Max 7, ahora en el puesto 1 de "Copa" en la tabla no estándar
rkg.s: sale J 10, que estaba en el puesto 10 de "Facil" en la tabla estándar antes de los resultados
rkg.s.pending: 3 resultados anotados; el archivo se elimina
rkg.s: guardado, tabla estándar con 1 categoría y 10 entradas; tabla no estándar con 1 categoría y 1 entrada; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
