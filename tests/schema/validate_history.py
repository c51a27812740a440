#!/usr/bin/env python3
"""Checks the lines of rkg.s.history against their published schema.

    validate_history.py SCHEMA schema                    the schema itself
    validate_history.py SCHEMA lines GAME RANKING TOOL   lines the programs write
    validate_history.py SCHEMA tool-cases DIR [EMULATOR...] -- TOOL

`schema`: the schema is valid JSON Schema, takes a line of each kind of
change, and refuses lines that break each of its rules.
`lines`: in a copy of the game directory GAME, with the history started
(`TOOL history --start` where the tool has that command, else an empty
rkg.s.history, which is all the programs look for), RANKING enters results
(one below a full ten, one whose winner is not UTF-8) and TOOL renames,
removes, undoes and repairs a hand edit. Every line must validate, say the
change that was made, and carry fingerprints that follow rkg.s: each line's
"ranking_before" is the line before's "ranking" but after the hand edit,
and the last "ranking" is FNV-1a-64 and size of rkg.s as it is left.
Where the tool started the history, it stops it too, and the lines are read
from the file it is kept under.
`tool-cases`: every line that `history --json` prints in the tool's case
table (DIR), run as the table runs it, must validate.
"""
import copy
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

import jsonschema


def load_validator(schema_path):
    schema = json.loads(pathlib.Path(schema_path).read_text(encoding="utf-8"))
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    return validator_class(schema)


def errors_of(validator, line):
    return sorted(e.message for e in validator.iter_errors(line))


FINGERPRINT = {"fnv1a64": "cbf29ce484222325", "size": 0}
BEFORE = {"fnv1a64": "0491f346f7f2276b", "size": 117}


def line_of(change, by, **keys):
    line = {"time": "2026-12-21T10:15:00Z", "by": by, "change": change}
    line.update(keys)
    line["ranking"] = FINGERPRINT
    line["ranking_before"] = BEFORE
    return line


RESULT = line_of("result", "ranking", table="non-standard", category="Arena", winner="Zoe",
                 score=150, rank=2, new_category=False, dropped={"player": "Max", "score": 20})
BELOW_TEN = line_of("result", "library", table="standard", category="Facil", winner="Max",
                    score=-5, not_entered="below-ten", new_category=False)
# A line of each change the programs write.
GOOD = {
    "an entered result": RESULT,
    "a result below ten": BELOW_TEN,
    "a new category": line_of("result", "ranking", table="standard", category="Nivel 2",
                              winner="Jos\u00e9", winner_bytes="4A6F73E9", score=300, rank=1,
                              new_category=True),
    "no room": line_of("result", "ranking", table="standard", category="X", winner="Ana",
                       score=1, not_entered="no-room", new_category=False),
    "remove by rank": line_of("remove", "ranking-tool remove", table="standard",
                              category="Facil", rank=1, detail=["removed Zoe 150 at rank 1"]),
    "remove a player": line_of("remove", "library", table="both", player="Zoe"),
    "rename": line_of("rename", "ranking-tool rename", table="standard", category="facil",
                      renamed_to="Easy"),
    "reset a table": line_of("reset", "ranking-tool reset", table="non-standard"),
    "undo": line_of("undo", "ranking-tool undo", detail=["rkg.s: put back from rkg.s.bak"]),
    "repair, cut detail": line_of("repair", "ranking-tool repair", detail=["a"], detail_cut=3),
    "merge after a lost line": line_of("merge", "ranking-tool merge", lines_missing=True),
    "import": line_of("import", "ranking-tool import"),
    "init": line_of("init", "ranking-tool init"),
    "start": line_of("start", "ranking-tool history"),
    "stop": line_of("stop", "ranking-tool history"),
}


def changed(line, **keys):
    line = copy.deepcopy(line)
    for key, value in keys.items():
        if value is None:
            del line[key]
        else:
            line[key] = value
    return line


# One line for each rule the schema states.
REFUSED = {
    "no time": changed(RESULT, time=None),
    "a time not in UTC": changed(RESULT, time="2026-12-21T10:15:00+01:00"),
    "no fingerprint": changed(RESULT, ranking=None),
    "a fingerprint in upper case": changed(RESULT, ranking={"fnv1a64": "CBF29CE484222325",
                                                            "size": 0}),
    "a fingerprint without its size": changed(RESULT, ranking={"fnv1a64": "cbf29ce484222325"}),
    "an unknown change": changed(RESULT, change="edit"),
    "an unknown maker": changed(RESULT, by="someone"),
    "a result made by the tool": changed(RESULT, by="ranking-tool remove"),
    "a result without its winner": changed(RESULT, winner=None),
    "a result in both tables": changed(RESULT, table="both"),
    "a result both entered and not": changed(RESULT, not_entered="below-ten"),
    "a result neither entered nor not": changed(RESULT, rank=None),
    "a rank past ten": changed(RESULT, rank=11),
    "a score past 32 bits": changed(RESULT, score=2147483648),
    "a drop without entering": changed(BELOW_TEN, dropped={"player": "Eva", "score": 1}),
    "a result with detail": changed(RESULT, detail=["x"]),
    "a winner of 40 characters": changed(RESULT, winner="W" * 40),
    "bytes in lower case": changed(RESULT, winner_bytes="4a6f73e9"),
    "bytes without the name": changed(RESULT, winner=None, winner_bytes="4A6F73E9"),
    "an unknown key": changed(RESULT, season=1),
    "a rename without its new name": changed(GOOD["rename"], renamed_to=None),
    "a remove naming a rank and a player": changed(GOOD["remove by rank"], player="Zoe"),
    "an edit with a score": changed(GOOD["rename"], score=1),
    "an undo naming a table": changed(GOOD["undo"], table="standard"),
    "lines_missing false": changed(RESULT, lines_missing=False),
    "17 detail lines": changed(GOOD["undo"], detail=["x"] * 17),
}


def check_schema(validator):
    failures = [f"{name}: {errors_of(validator, line)}" for name, line in GOOD.items()
                if errors_of(validator, line)]
    failures += [f"{name}: not refused" for name, line in REFUSED.items()
                 if not errors_of(validator, line)]
    return failures


# ---- the lines the programs write ----

def fnv1a64(data):
    hash_value = 0xCBF29CE484222325
    for byte in data:
        hash_value = ((hash_value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return {"fnv1a64": f"{hash_value:016x}", "size": len(data)}


class Game:
    def __init__(self, folder, ranking, tool):
        self.folder, self.ranking, self.tool = folder, ranking, tool

    def run(self, score, winner, game_type, category):
        (self.folder / "data" / "dump.s").write_bytes(
            b"__ultimaPuntuacion=%d&__ultimoGanador=%s&__tipoJuego=%s&__categoriaJuego=%s&"
            % (score, winner, game_type, category))
        done = subprocess.run([self.ranking], cwd=self.folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL, check=False)
        if done.returncode != 0:
            raise AssertionError(f"ranking exited {done.returncode}")

    def tool_says(self, *args):
        return subprocess.run([self.tool, *args], cwd=self.folder, capture_output=True,
                              check=False)

    def edit(self, *args):
        done = self.tool_says(*args)
        if done.returncode != 0:
            raise AssertionError(f"ranking-tool {' '.join(args)} exited {done.returncode}: "
                                 f"{done.stderr.decode(errors='replace')}")


def start_history(game):
    """True when the tool started it (with its own first line)."""
    if not re.search(rb"^ +history ", game.tool_says("--help").stdout, re.M):
        (game.folder / "rkg.s.history").touch()
        return False
    game.edit("history", "--start")
    return True


# (change, by, what a line must hold besides) for each change made below.
def expected_lines(started):
    lines = [("start", "ranking-tool history", {})] if started else []
    lines.append(("result", "ranking", {"winner": "Ana Maria", "rank": 1, "score": 150}))
    lines += [("result", "ranking", {"category": "Arena", "winner": f"P{i}", "rank": 1,
                                     "new_category": i == 1}) for i in range(1, 11)]
    lines.append(("result", "ranking", {"winner": "Low", "not_entered": "below-ten"}))
    lines.append(("result", "ranking", {"winner": "Jos\u00e9", "winner_bytes": "4A6F73E9",
                                        "rank": 1, "dropped": {"player": "P1", "score": 10}}))
    lines.append(("rename", "ranking-tool rename", {"table": "standard", "category": "facil",
                                                    "renamed_to": "Easy"}))
    lines.append(("remove", "ranking-tool remove", {"table": "non-standard", "rank": 1}))
    lines.append(("undo", "ranking-tool undo", {}))
    lines.append(("remove", "ranking-tool remove", {"player": "P3"}))
    lines.append(("repair", "ranking-tool repair", {}))
    if started:
        lines.append(("stop", "ranking-tool history", {}))
    return lines


def make_changes(game):
    game.run(150, b"Ana Maria", b"estandar", b"facil")
    for i in range(1, 11):
        game.run(10 * i, b"P%d" % i, b"otro", b"Arena")
    game.run(5, b"Low", b"otro", b"Arena")
    game.run(200, b"Jos\xe9", b"otro", b"Arena")
    game.edit("rename", "--table", "standard", "--category", "facil", "--to", "Easy")
    game.edit("remove", "--table", "non-standard", "--category", "Arena", "--rank", "1")
    game.edit("undo")
    game.edit("remove", "--player", "P3")
    # By hand: a count that promises more categories than follow, for repair.
    ranking = game.folder / "rkg.s"
    edited = ranking.read_bytes().replace(b"NUMCATESTR=2", b"NUMCATESTR=3", 1)
    ranking.write_bytes(edited)
    game.edit("repair")
    return fnv1a64(edited)


def check_line(number, line, expected):
    change, by, keys = expected
    failures = []
    if line.get("change") != change or line.get("by") != by:
        failures.append(f"line {number}: {line.get('change')} by {line.get('by')}, "
                        f"not {change} by {by}")
    failures += [f"line {number}: {key} is {line.get(key)!r}, not {value!r}"
                 for key, value in keys.items() if line.get(key) != value]
    return failures


def check_chain(lines, hand_edit, start_fingerprint):
    failures = []
    previous = start_fingerprint
    for number, line in enumerate(lines, 1):
        before = line.get("ranking_before")
        wanted = hand_edit if line.get("change") == "repair" else previous
        if before != wanted:
            failures.append(f"line {number}: ranking_before {before}, not {wanted}")
        previous = line.get("ranking")
    return failures


def check_lines(validator, game_dir, ranking, tool):
    with tempfile.TemporaryDirectory() as scratch:
        folder = pathlib.Path(scratch) / "game"
        shutil.copytree(game_dir, folder)
        game = Game(folder, ranking, tool)
        start_fingerprint = fnv1a64((folder / "rkg.s").read_bytes())
        started = start_history(game)
        hand_edit = make_changes(game)
        if started:
            game.edit("history", "--stop")
            kept = sorted(folder.glob("rkg.s.history.stopped-*"))
            if len(kept) != 1 or (folder / "rkg.s.history").exists():
                return [f"history --stop left {[path.name for path in kept]}"]
            data = kept[0].read_bytes()
        else:
            data = (folder / "rkg.s.history").read_bytes()
        left = fnv1a64((folder / "rkg.s").read_bytes())
    if not data.endswith(b"\n"):
        return ["the history does not end in LF"]
    lines = [json.loads(text) for text in data.decode("utf-8").split("\n")[:-1]]
    expected = expected_lines(started)
    failures = []
    for number, line in enumerate(lines, 1):
        failures += [f"line {number}: {message}" for message in errors_of(validator, line)]
    if len(lines) != len(expected):
        failures.append(f"{len(lines)} lines, not {len(expected)}")
    for number, (line, wanted) in enumerate(zip(lines, expected), 1):
        failures += check_line(number, line, wanted)
    failures += check_chain(lines, hand_edit, start_fingerprint)
    if lines and lines[-1].get("ranking") != left:
        failures.append(f"the last line's ranking {lines[-1].get('ranking')}, not rkg.s's {left}")
    return failures


def check_tool_cases(validator, cases, command):
    """Every line `history --json` prints in the tool's cases."""
    failures, checked = [], 0
    for case in sorted(pathlib.Path(cases).iterdir()):
        args_file = case / "args"
        if not args_file.is_file():
            continue
        arguments = args_file.read_text(encoding="utf-8", errors="surrogateescape").splitlines()
        if arguments[:1] != ["history"] or "--json" not in arguments or \
                (case / "expected" / "exit").read_text().strip() != "0":
            continue
        with tempfile.TemporaryDirectory() as work:
            game = pathlib.Path(work) / "game"
            shutil.copytree(case / "input", game, symlinks=True)
            done = subprocess.run(command + arguments, cwd=game, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=120, check=False)
        if done.returncode != 0:
            failures.append(f"{case.name}: exit {done.returncode}: "
                            f"{done.stderr.decode(errors='replace')}")
            continue
        for number, text in enumerate(done.stdout.decode("utf-8").splitlines(), 1):
            failures += [f"{case.name}, line {number}: {message}"
                         for message in errors_of(validator, json.loads(text))]
        checked += 1
    print(f"{checked} history --json cases validated")
    if checked == 0:
        failures.append("no tool case prints the history as JSON")
    return failures


def main(argv):
    if len(argv) < 3 or argv[2] not in ("schema", "lines", "tool-cases") or \
            (argv[2] == "tool-cases" and "--" not in argv[4:]):
        print(__doc__, file=sys.stderr)
        return 2
    validator = load_validator(argv[1])
    if argv[2] == "schema":
        failures = check_schema(validator)
    elif argv[2] == "tool-cases":
        split = argv.index("--", 4)
        failures = check_tool_cases(validator, argv[3], argv[4:split] + argv[split + 1:])
    else:
        ranking, tool = (str(pathlib.Path(program).resolve()) for program in argv[4:6])
        failures = check_lines(validator, pathlib.Path(argv[3]), ranking, tool)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
