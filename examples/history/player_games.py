#!/usr/bin/env python3
"""A player's last games and personal bests, from the history beside rkg.s.

    python3 player_games.py [--last N] PLAYER [DIR]

DIR is the game directory (default: the current one). Reads
rkg.s.history.1 (the lines before the last rotation, when there) and then
rkg.s.history, oldest first, as the programs read them: a last line without
its LF (a write cut short) is skipped, and so is every line that is not a
JSON object with the keys this script needs. PLAYER is matched to the
"winner" of each result as `ranking-tool show` prints names. Needs only
Python 3.
"""
import argparse
import json
import pathlib
import sys

HISTORY = "rkg.s.history"


def lines_of(path):
    """The whole lines of one file, as bytes; none when there is no file."""
    try:
        data = path.read_bytes()
    except FileNotFoundError:
        return []
    lines = data.split(b"\n")
    # The bytes after the last LF: empty, or a line cut short.
    return lines[:-1]


def results(directory):
    """Every result line of both files, oldest first."""
    for name in (HISTORY + ".1", HISTORY):
        for raw in lines_of(directory / name):
            try:
                line = json.loads(raw.decode("utf-8"))
            except ValueError:
                continue
            if (isinstance(line, dict) and line.get("change") == "result"
                    and isinstance(line.get("time"), str)
                    and isinstance(line.get("score"), int)
                    and isinstance(line.get("category"), str)):
                yield line


def outcome(line):
    if "rank" in line:
        return f"rank {line['rank']}" + (", new category" if line.get("new_category") else "")
    return {"below-ten": "below the ten", "no-room": "no room"}.get(line.get("not_entered"),
                                                                      "not entered")


def when(line):
    return line["time"].replace("T", " ").rstrip("Z")


def main(argv):
    parser = argparse.ArgumentParser(description="A player's last games and personal bests.")
    parser.add_argument("--last", type=int, default=5, help="how many games (default 5)")
    parser.add_argument("player")
    parser.add_argument("dir", nargs="?", default=".")
    args = parser.parse_args(argv)
    directory = pathlib.Path(args.dir)
    if not (directory / HISTORY).exists() and not (directory / (HISTORY + ".1")).exists():
        print(f"{args.dir}: no history is kept; start it with "
              "`ranking-tool history --start`", file=sys.stderr)
        return 1

    games = [line for line in results(directory) if line.get("winner") == args.player]
    if not games:
        print(f"no games of {args.player} in the history")
        return 0
    print(f"last games of {args.player} (UTC):")
    for line in reversed(games[-args.last:]):
        print(f"  {when(line)}  {line.get('table')}  {line['category']}  {line['score']}"
              f"  {outcome(line)}")

    # A run matches categories ignoring the case of A-Z; the first name seen stands.
    best = {}
    for line in games:
        key = (line.get("table"), line["category"].translate(ASCII_LOWER))
        if key not in best or line["score"] > best[key]["score"]:
            best[key] = dict(line, category=best.get(key, line)["category"])
    print("personal bests:")
    for line in best.values():
        print(f"  {line.get('table')}  {line['category']}  {line['score']}  on {when(line)}")
    return 0


ASCII_LOWER = str.maketrans("ABCDEFGHIJKLMNOPQRSTUVWXYZ", "abcdefghijklmnopqrstuvwxyz")

if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
