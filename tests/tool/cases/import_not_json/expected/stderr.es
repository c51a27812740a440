bad.json: no es JSON: parse error at line 1, column 15: syntax error while parsing value - unexpected ','; expected '[', '{', or a literal
import: bad.json se rechaza; no ha cambiado nada
