rkg.s.entering: una reparación interrumpida no llegó a guardar; sus resultados esperan a la próxima reparación
rkg.s.entering:1: Zoe 150 entra en el puesto 1 de Facil en la tabla estándar
rkg.s: entra Zoe 150, ahora en el puesto 1 de "Facil" en la tabla estándar
rkg.s.entering: 1 resultado anotado; el archivo se elimina
rkg.s: guardado, tabla estándar con 1 categoría y 2 entradas; tabla no estándar con 0 categorías y 0 entradas; el anterior se guarda como rkg.s.bak, y ranking-tool undo lo recupera
