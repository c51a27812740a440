^Uso: ranking-tool repair \[OPCIONES\] \[DIR\]
^  --dry-run 
^Opciones:$
