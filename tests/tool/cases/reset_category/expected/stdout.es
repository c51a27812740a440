quitada la categoría Facil de la tabla estándar con sus 3 entradas; las 2 categorías siguientes suben un puesto
