tabla     categoría                       puesto  jugador                                 puntuación
standard  Nivel_de_los_muy_dificiles_xy�       1  Zoë_de_los_Angeles_Garcia_Lopez_Ruiz_�          30
standard  Nivel_de_los_muy_dificiles_xy�       2  Ana_xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxÃ          20
standard  Nivel_de_los_muy_dificiles_xy�       3  José                                            10
