quitada la entrada Ana 80 del puesto 1 de Medio en la tabla estándar; Medio no tenía otra entrada y desaparece; la categoría siguiente sube un puesto
