^Uso: ranking-tool 
^  show 
^  check 
^  init 
--version
UTF-8 válido; cualquier otro se lee como$
Windows-1252
^Códigos de salida: 0 éxito; 1 un archivo rechazado o ausente
^  remove 
^  merge 
^  import 
^  undo 
^Uso: ranking-tool \[OPCIONES\] \[COMANDO\]$
^Comandos:$
^  history  
^  --lang TEXTO +El idioma de los mensajes
^ranking-tool COMANDO --help muestra las opciones de un comando\.$
