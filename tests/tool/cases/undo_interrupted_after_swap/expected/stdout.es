rkg.s.undoing: un undo interrumpido ya había restaurado rkg.s; rkg.s.bak guarda ahora la clasificación que reemplazó
no se ha hecho nada más: rkg.s contiene lo que repuso ese undo
