__ultimaPuntuacion=150&__ultimoGanador=A
na&__tipoJuego=estandar&__categoriaJuego=ÒA
C&