sheet.csv: no es JSON: parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'ta'
import: sheet.csv se rechaza; no ha cambiado nada
