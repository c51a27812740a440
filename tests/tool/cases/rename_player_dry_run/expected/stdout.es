simulación, no se ha escrito nada; el cambio sería:
  cambiado el nombre de Zoe 150 en el puesto 1 de Facil en la tabla estándar a Zoë
  cambiado el nombre de Zoe 5 en el puesto 2 de Torneo en la tabla no estándar a Zoë
