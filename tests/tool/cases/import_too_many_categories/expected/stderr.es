many.json:/standard: 1025 categorías, más de 1024
import: many.json se rechaza; no ha cambiado nada
