importado desde new.json: entradas añadidas: 4, quitadas: 0, movidas: 0
rkg.s contenía un archivo que no se carga como clasificación: todas las entradas son nuevas
entra Ana Maria 300 en el puesto 1 de Copa en la tabla estándar
entra Luis & <Co> 300 en el puesto 2 de Copa en la tabla estándar
entra Zoe -2147483648 en el puesto 3 de Copa en la tabla estándar
entra Eva 2147483647 en el puesto 1 de Torneo 1 en la tabla no estándar
