rkg.s.history: no se lleva en GAME; ranking-tool history --start lo comienza
