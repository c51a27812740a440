rkg.s.pending:1: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
rkg.s.pending:89: un registro cortado (33 bytes): se omite
rkg.s.pending:122: Max 7 entra en el puesto 1 de Copa, una categoría nueva al final de la tabla no estándar
rkg.s: entra Zoe 150, ahora en el puesto 1 de "Facil" en la tabla estándar
rkg.s: entra Max 7, ahora en el puesto 1 de "Copa" en la tabla no estándar
rkg.s.pending: 2 resultados anotados, 1 resultado omitido; el archivo se elimina
rkg.s: guardado, tabla estándar con 1 categoría y 2 entradas; tabla no estándar con 1 categoría y 1 entrada; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
