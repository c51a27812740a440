rkg.s:1: el archivo no se puede leer de aquí en adelante: un error del disco o de permisos
Hasta que se arregle rkg.s, el resultado de cada partida se guarda en rkg.s.pending; `ranking-tool repair` arregla el archivo y los introduce.
