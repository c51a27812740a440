^<html lang="es">$
^<meta http-equiv="refresh" content="30">$
^<title>Copa &lt;de&gt; &quot;invierno&quot; &amp; Zoë</title>$
^<tr class="first"><td class="number"><span class="mark" title="Primer puesto">★</span> 1=</td><td>Zoë</td><td class="number">150</td></tr>$
^<tr class="first"><td class="number"><span class="mark" title="Primer puesto">★</span> 1=</td><td>Luis</td><td class="number">150</td></tr>$
^<tr><td class="number">3</td><td>Ana</td><td class="number">90</td></tr>$
^<h2>Partidas personalizadas</h2>$
^<p>Todavía no hay resultados.</p>$
