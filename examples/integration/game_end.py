#!/usr/bin/env python3
"""The end of a game, in Python: enter the result into the ranking and show it.

    game_end.py GAME_DIR RANKING [RANKING_TOOL] [WINNER SCORE GAME_TYPE CATEGORY]

GAME_DIR holds rkg.s and data/; RANKING is the `ranking` program (on Windows
ranking.exe, usually in GAME_DIR itself) and RANKING_TOOL `ranking-tool`,
which reads the ranking back. Without a result on the command line a sample
one is entered. Exits 0 when the result was entered, 1 when the run changed
nothing, 2 when a program could not be started.

See docs/integration.md for why each step is done the way it is.
"""
import json
import os
import subprocess
import sys

WINNER_BYTES = 39
CATEGORY_BYTES = 31
GAME_TYPE_BYTES = 200
# The longest a run takes: 30 s for the lock, 4 s for the result file.
RUN_TIMEOUT_SECONDS = 60


def field_value(text, max_bytes):
    """`text` as a value of data/dump.s: UTF-8, no "&" (it would end the
    value), no control character, never empty, and cut at a character
    boundary, not in the middle of one as the program would."""
    text = "".join(" " if ord(c) < 0x20 or ord(c) == 0x7F else c for c in text)
    text = text.replace("&", "+") or "?"
    data = text.encode("utf-8")[:max_bytes]
    return data.decode("utf-8", errors="ignore").encode("utf-8")


def write_result(game_dir, winner, score, game_type, category):
    """Writes data/dump.s whole before the run starts: the keys in this
    order, each value ended by "&". Returns the values as written."""
    os.makedirs(os.path.join(game_dir, "data"), exist_ok=True)
    values = {"score": max(-2**31, min(2**31 - 1, int(score))),
              "winner": field_value(winner, WINNER_BYTES),
              "game_type": field_value(game_type, GAME_TYPE_BYTES),
              "category": field_value(category, CATEGORY_BYTES)}
    content = (b"__ultimaPuntuacion=" + str(values["score"]).encode("ascii") + b"&"
               b"__ultimoGanador=" + values["winner"] + b"&"
               b"__tipoJuego=" + values["game_type"] + b"&"
               b"__categoriaJuego=" + values["category"] + b"&")
    with open(os.path.join(game_dir, "data", "dump.s"), "wb") as result:
        result.write(content)
    return values


def run_ranking(game_dir, ranking):
    """Starts the program in the game directory and waits for it. Its
    standard output, the parser's trace, goes to the null device: a pipe
    that nobody reads would stop the run once the trace fills it."""
    try:
        run = subprocess.run([os.path.abspath(ranking)], cwd=game_dir,
                             stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, timeout=RUN_TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        # subprocess.run has killed it: safe at any point, rkg.s stays whole
        # and the lock goes with the process.
        return None
    # Exit -1 reads 255 on POSIX and 4294967295 on Windows: all that counts
    # is 0 or not.
    return run.returncode == 0


def read_ranking(game_dir, ranking_tool):
    """The ranking as `ranking-tool show --json` prints it (see
    docs/ranking.schema.json), or None when the tool refuses it."""
    show = subprocess.run([os.path.abspath(ranking_tool), "show", "--json"], cwd=game_dir,
                          stdin=subprocess.DEVNULL, capture_output=True,
                          timeout=RUN_TIMEOUT_SECONDS)
    if show.returncode != 0:
        return None
    return json.loads(show.stdout.decode("utf-8"))


def ascii_lower(name):
    """Categories are found ignoring the case of ASCII letters only."""
    return "".join(c.lower() if c.isascii() else c for c in name)


def as_stored(value, separator):
    """The program stores a separator of rkg.s after a name's first byte as "_"."""
    text = value.decode("utf-8")
    return text[:1] + text[1:].replace(separator, "_")


def show_category(ranking, values):
    game_type = values["game_type"].decode("utf-8")
    table = "standard" if ascii_lower(game_type) == "estandar" else "non_standard"
    name = as_stored(values["category"], "$")
    player, score = as_stored(values["winner"], "~"), values["score"]
    for found in ranking[table]:
        if ascii_lower(found["name"]) != ascii_lower(name):
            continue
        print(f"{found['name']} ({table.replace('_', '-')} table):")
        for rank, entry in enumerate(found["entries"], start=1):
            print(f"  {rank:2}. {entry['player']} {entry['score']}")
        # A new score goes above every equal one: the first match is it.
        for rank, entry in enumerate(found["entries"], start=1):
            if entry["player"] == player and entry["score"] == score:
                print(f"{player} is number {rank}")
                return
        print(f"{player} did not reach the top ten")
        return
    print(f"{name} is not in the ranking: its table is full")


def end_of_game(game_dir, ranking, ranking_tool, winner, score, game_type, category):
    values = write_result(game_dir, winner, score, game_type, category)
    try:
        entered = run_ranking(game_dir, ranking)
    except OSError as error:
        print(f"ranking could not be started: {error}")
        return 2
    finally:
        # A second run on the same data/dump.s would enter the result again.
        os.remove(os.path.join(game_dir, "data", "dump.s"))
    if entered is None:
        print("ranking did not end in time")
        return 1
    if not entered:
        print("ranking changed nothing (rkg.s missing or refused, or another run kept the lock)")
        return 1
    print("ranking entered the result")
    if ranking_tool:
        ranking_now = read_ranking(game_dir, ranking_tool)
        if ranking_now is None:
            print("ranking-tool could not read the ranking")
            return 1
        show_category(ranking_now, values)
    return 0


def main(argv):
    if len(argv) not in (3, 4, 7, 8):
        print(__doc__, file=sys.stderr)
        return 2
    game_dir, ranking = argv[1], argv[2]
    ranking_tool = argv[3] if len(argv) in (4, 8) else None
    result = argv[-4:] if len(argv) >= 7 else ["Ana Maria", "150", "estandar", "Facil"]
    return end_of_game(game_dir, ranking, ranking_tool, *result)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
