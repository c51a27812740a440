#!/usr/bin/env python3
"""What a pipe that nobody reads does to a run (docs/integration.md).

    pipe_stall.py RANKING [ENTRIES...]

For each size (default: 80 1000 1500 entries, in categories of ten with
names of about ten bytes) a scratch game directory is made and RANKING is
started there with its standard output on a pipe that is not read. When the
run has not ended after three seconds, a second run on the same ranking, its
output on the null device, shows whether the first still holds the lock: it
then waits 30 s and exits -1. At last the pipe is read and the first run
ends. Not a test: it takes half a minute for each size that holds the lock.
"""
import os
import subprocess
import sys
import tempfile
import time


def make_game(game_dir, entries):
    os.makedirs(os.path.join(game_dir, "data"))
    categories = []
    for c in range((entries + 9) // 10):
        count = min(10, entries - 10 * c)
        names = "".join(f"$Player {c}-{e:02d}~{1000 - 10 * e}" for e in range(count))
        categories.append(f"REST{c}=Category {c}{names}&")
    with open(os.path.join(game_dir, "rkg.s"), "w", encoding="ascii") as ranking:
        ranking.write(f"NUMCATESTR={len(categories)}&" + "".join(categories) +
                      "NUMCATDESR=0&ZZ=dfg")
    with open(os.path.join(game_dir, "data", "dump.s"), "w", encoding="ascii") as result:
        result.write("__ultimaPuntuacion=340&__ultimoGanador=Ana Maria&"
                     "__tipoJuego=estandar&__categoriaJuego=Category 3&")


def measure(ranking, entries):
    with tempfile.TemporaryDirectory() as game:
        make_game(game, entries)
        first = subprocess.Popen([ranking], cwd=game, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.PIPE)
        try:
            status = first.wait(timeout=3)
            trace = first.stdout.read()
            return f"{entries} entries, {len(trace)} bytes of trace: ended (exit {status})"
        except subprocess.TimeoutExpired:
            pass
        start = time.monotonic()
        second = subprocess.run([ranking], cwd=game, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL)
        waited = time.monotonic() - start
        trace = first.stdout.read()
        first.wait()
        held = "the lock held" if second.returncode != 0 else "the lock let go"
        return (f"{entries} entries, {len(trace)} bytes of trace: stopped with {held}; "
                f"a second run exited {second.returncode} after {waited:.1f} s")


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    ranking = os.path.abspath(argv[1])
    for entries in [int(n) for n in argv[2:]] or [80, 1000, 1500]:
        print(measure(ranking, entries), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
