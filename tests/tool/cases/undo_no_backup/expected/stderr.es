rkg.s.bak: no se encuentra en GAME; se crea con el primer cambio de la herramienta en rkg.s
