rkg.s: nada que reparar: se carga tal como está y no hay resultados pendientes
