<td>Luis <small class="date"><time datetime="2026-12-21T10:15:00Z">2026-12-21 10:15:00 UTC</time></small></td><td class="number">120</td>
<td class="number">2=</td><td>Ana <small class="date"><time datetime="2026-12-20T21:14:03Z">2026-12-20 21:14:03 UTC</time></small></td><td class="number">95</td>
<td class="number">2=</td><td>Ana <small class="date"><time datetime="2026-12-20T09:30:00Z">2026-12-20 09:30:00 UTC</time></small></td><td class="number">95</td>
<td>Eva</td><td class="number">300</td>
<td>Eva <small class="date"><time datetime="2026-12-21T11:00:00Z">2026-12-21 11:00:00 UTC</time></small></td><td class="number">-5</td>
^<html lang="es">$
^<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">$
^<title>Clasificación — game</title>$
^<h1>Clasificación — game</h1>$
^<p class="made"><time datetime="[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z">Página creada el [0-9]{1,2} de [a-z]+ de [0-9]{4} a las [0-9]{2}:[0-9]{2} UTC</time></p>$
^<h2>Partidas clásicas</h2>$
^<h2>Partidas personalizadas</h2>$
^<div class="categories">$
^<thead><tr><th class="number">Puesto</th><th>Jugador</th><th class="number">Puntuación</th></tr></thead>$
^<tr class="first"><td class="number"><span class="mark" title="Primer puesto">★</span> 1</td><td>Luis <small
^<tr class="first"><td class="number"><span class="mark" title="Primer puesto">★</span> 1</td><td>Eva</td><td class="number">300</td></tr>$
