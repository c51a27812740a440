rkg.s: ya existe en GAME; init solo lo reemplaza con --force (el antiguo se guarda entonces como rkg.s.bak)
