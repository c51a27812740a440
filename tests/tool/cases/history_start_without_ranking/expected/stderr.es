rkg.s: no está en GAME; ranking-tool init --history lo crea y comienza su historial
