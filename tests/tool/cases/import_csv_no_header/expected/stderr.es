bad.csv: línea 1: no es la cabecera de show --csv: table,category,rank,player,score (y date)
import: bad.csv se rechaza; no ha cambiado nada
