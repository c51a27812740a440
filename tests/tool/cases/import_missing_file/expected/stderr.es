import: none.json: no se encuentra
