#!/usr/bin/env python3
"""Checks `ranking-tool show --json` against the published schema.

    validate_show_json.py SCHEMA schema               the schema itself
    validate_show_json.py SCHEMA tool-cases DIR [EMULATOR...] -- [TOOL]
    validate_show_json.py SCHEMA e2e-rankings DIR [EMULATOR...] -- [TOOL]

`schema`: the schema is valid JSON Schema and refuses documents that break
each of its rules, so that it cannot pass everything.
`tool-cases`: every case of the tool's table (DIR) that runs show --json is
run as the table runs it, and its output must validate.
`e2e-rankings`: every rkg.s of the end-to-end table (DIR), input and
expected, is shown with `show --json`; each one the tool loads must
validate, each one it refuses must be refused with exit 1.
The tool runs under its emulator, when there is one, in a scratch game
directory with no DIR argument, so that no host path has to pass through the
emulator.
"""
import copy
import json
import pathlib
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


def errors_of(validator, document):
    return sorted(e.message for e in validator.iter_errors(document))


GOOD = {
    "standard": [
        {"name": "Facil", "entries": [{"player": "Luis", "score": 120},
                                      {"player": "Ana", "score": 90,
                                       "date": "2026-12-21T10:15:00Z"}]},
        {"name": "K" * 31, "entries": []},
    ],
    "non_standard": [
        {"name": "Dificil", "entries": [{"player": "W" * 39, "score": -2147483648}]}
    ],
}


def broken(change):
    document = copy.deepcopy(GOOD)
    change(document)
    return document


def put(path, value):
    def change(document):
        node = document
        for key in path[:-1]:
            node = node[key]
        node[path[-1]] = value
    return change


def remove(path):
    def change(document):
        node = document
        for key in path[:-1]:
            node = node[key]
        del node[path[-1]]
    return change


ENTRY = ["standard", 0, "entries", 0]
# One document for each rule the schema states.
REFUSED = {
    "a table missing": remove(["non_standard"]),
    "a key beside the tables": put(["ranks"], []),
    "a table that is no list": put(["standard"], {}),
    "1025 categories": put(["standard"], [{"name": "c", "entries": []}] * 1025),
    "a category without entries": remove(["standard", 0, "entries"]),
    "a category without a name": remove(["standard", 0, "name"]),
    "an empty category name": put(["standard", 0, "name"], ""),
    "a category name of 32 characters": put(["standard", 0, "name"], "K" * 32),
    "a key beside a category's": put(["standard", 0, "count"], 1),
    "11 entries": put(["standard", 0, "entries"], [{"player": "a", "score": 1}] * 11),
    "an entry without a score": remove(ENTRY + ["score"]),
    "an empty player name": put(ENTRY + ["player"], ""),
    "a player name of 40 characters": put(ENTRY + ["player"], "W" * 40),
    "a player name that is no string": put(ENTRY + ["player"], 7),
    "a score as text": put(ENTRY + ["score"], "120"),
    "a score with a fraction": put(ENTRY + ["score"], 1.5),
    "a score above 32 bits": put(ENTRY + ["score"], 2147483648),
    "a score below 32 bits": put(ENTRY + ["score"], -2147483649),
    "a key beside an entry's": put(ENTRY + ["rank"], 1),
    "a date without its time": put(ENTRY + ["date"], "2026-12-21"),
    "a date not in UTC": put(ENTRY + ["date"], "2026-12-21T10:15:00+01:00"),
    "a date as the table view writes it": put(ENTRY + ["date"], "2026-12-21 10:15:00"),
    "a date in month 13": put(ENTRY + ["date"], "2026-13-21T10:15:00Z"),
    "a date that is no string": put(ENTRY + ["date"], 1797848100),
}


def check_schema(validator):
    failures = []
    if errors_of(validator, GOOD):
        failures.append(f"a good document is refused: {errors_of(validator, GOOD)}")
    for name, change in REFUSED.items():
        if not errors_of(validator, broken(change)):
            failures.append(f"not refused: {name}")
    if not failures:
        print(f"the schema accepts the good document and refuses {len(REFUSED)} broken ones")
    return failures


def show_json(command, game, arguments):
    """Runs the tool in `game`; returns (exit status, standard output, standard error)."""
    run = subprocess.run(command + arguments, cwd=game, stdin=subprocess.DEVNULL,
                         capture_output=True, timeout=120)
    return run.returncode, run.stdout, run.stderr


def validate_output(validator, label, stdout):
    try:
        document = json.loads(stdout.decode("utf-8"))
    except (UnicodeDecodeError, json.JSONDecodeError) as error:
        return [f"{label}: not JSON in UTF-8: {error}"]
    return [f"{label}: {message}" for message in errors_of(validator, document)]


def check_tool_cases(validator, cases, command):
    failures, checked = [], 0
    for case in sorted(pathlib.Path(cases).iterdir()):
        args_file = case / "args"
        if not args_file.is_file():
            continue
        arguments = args_file.read_text(encoding="utf-8", errors="surrogateescape").splitlines()
        # `history --json` prints the history's lines: validate_history.py.
        if arguments[:1] != ["show"] or "--json" not in arguments or \
                (case / "expected" / "exit").read_text().strip() != "0":
            continue
        with tempfile.TemporaryDirectory() as work:
            game = pathlib.Path(work) / "game"
            if (case / "input").is_dir():
                shutil.copytree(case / "input", game, symlinks=True)
            else:
                game.mkdir()
            status, stdout, stderr = show_json(command, game, arguments)
        if status != 0:
            failures.append(f"{case.name}: exit {status}: {stderr.decode(errors='replace')}")
            continue
        failures += validate_output(validator, case.name, stdout)
        checked += 1
    print(f"{checked} tool cases validated")
    if checked == 0:
        failures.append("no tool case prints JSON: the table is not where it was")
    return failures


def check_e2e_rankings(validator, cases, command):
    failures, checked, refused = [], 0, 0
    rankings = sorted(pathlib.Path(cases).glob("*/input/rkg.s")) + \
        sorted(pathlib.Path(cases).glob("*/expected/rkg.s"))
    with tempfile.TemporaryDirectory() as work:
        game = pathlib.Path(work)
        for ranking in rankings:
            if not ranking.is_file():
                continue
            label = str(ranking.relative_to(cases))
            shutil.copyfile(ranking, game / "rkg.s")
            status, stdout, stderr = show_json(command, game, ["show", "--json"])
            if status == 1 and not stdout:
                refused += 1
            elif status != 0:
                failures.append(f"{label}: exit {status}: {stderr.decode(errors='replace')}")
            else:
                failures += validate_output(validator, label, stdout)
                checked += 1
    print(f"{checked} rankings of the end-to-end table validated, {refused} refused by the tool")
    if checked == 0:
        failures.append("no ranking of the end-to-end table was shown")
    return failures


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    validator = load_validator(argv[1])
    mode = argv[2]
    if mode == "schema":
        failures = check_schema(validator)
    elif mode in ("tool-cases", "e2e-rankings") and "--" in argv[4:]:
        split = argv.index("--", 4)
        emulator, tool = argv[4:split], argv[split + 1:]
        check = check_tool_cases if mode == "tool-cases" else check_e2e_rankings
        failures = check(validator, argv[3], emulator + tool)
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
