rkg.s.entering: una reparación interrumpida ya había anotado sus resultados; terminada
rkg.s: nada que reparar: se carga tal como está y no hay resultados pendientes
