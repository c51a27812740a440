^Uso: ranking-tool show \[OPCIONES\] \[DIR\]
^  --json 
^Códigos de salida: 0 éxito; 1 un archivo rechazado o ausente
