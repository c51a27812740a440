^ranking-tool: no existe la carpeta nosuch/sub, y no se puede crear: .+$
