comando desconocido "shwo"; ¿quiso decir show?
Los comandos son: show, check, init, repair, remove, reset, rename, merge, import, undo, history
Ejecute con --help para más información.
