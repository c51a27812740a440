rkg.s: no se encuentra en GAME; ranking-tool init crea uno vacío
