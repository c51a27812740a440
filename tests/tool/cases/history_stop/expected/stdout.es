rkg.s.history: detenido en GAME; sus líneas se conservan como rkg.s.history.stopped-TIME
