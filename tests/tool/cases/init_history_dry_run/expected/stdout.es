simulación, no se ha escrito nada: se crearía rkg.s en GAME, con las dos tablas vacías, y data/ si falta
simulación, no se ha escrito nada: se iniciaría rkg.s.history en GAME
