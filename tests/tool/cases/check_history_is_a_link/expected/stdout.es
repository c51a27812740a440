rkg.s: tabla estándar con 1 categoría y 1 entrada; tabla no estándar con 1 categoría y 2 entradas
warning: rkg.s.history: un enlace simbólico, y no un archivo propio de la carpeta del juego (en GAME): quítelo; mientras esté ahí, ningún cambio recibe una línea en él
data/dump.s: todavía no existe: aún no ha terminado ninguna partida; la próxima ejecución lo espera y no cambia nada sin él
