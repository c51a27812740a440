rkg.s.pending:1: Max 7 entra en el puesto 1 de Copa, una categoría nueva al final de la tabla no estándar
rkg.s: entra Max 7, ahora en el puesto 1 de "Copa" en la tabla no estándar
rkg.s.pending: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 1 entrada; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
