bad.json:el documento: no es un objeto con las claves standard y non_standard
import: bad.json se rechaza; no ha cambiado nada
