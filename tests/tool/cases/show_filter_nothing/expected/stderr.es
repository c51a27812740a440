ranking-tool: ninguna entrada de rkg.s coincide con --table, --category, --player y --top tal como se indicaron; no hay nada que mostrar
