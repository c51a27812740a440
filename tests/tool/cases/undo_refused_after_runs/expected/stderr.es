rkg.s: ha cambiado desde que se guardó rkg.s.bak: hubo ejecuciones que anotaron resultados tras el último cambio de ranking-tool
undo quitaría de rkg.s estas entradas:
  Zoe 150 en el puesto 1 de Facil en la tabla estándar
  Max 7 en el puesto 1 de Copa en la tabla no estándar
ranking-tool undo --force repone rkg.s.bak de todos modos; no ha cambiado nada
