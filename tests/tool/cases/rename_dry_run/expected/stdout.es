simulación, no se ha escrito nada; el cambio sería:
  cambiado el nombre de Medio a Normal en la tabla estándar
