import: ranking.html es una página web; import lee el JSON de show --json o el CSV de show --csv; no ha cambiado nada
