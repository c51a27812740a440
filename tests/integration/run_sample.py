#!/usr/bin/env python3
"""Runs an integration sample of examples/integration/ as a game would.

    run_sample.py --target native|windows --ranking RANKING --tool=[TOOL]
                  [--emulator-word WORD]... -- SAMPLE...

SAMPLE is the sample's command (the C++ one with its emulator in front when
there is one). It is started with a game directory, the programs and a
result, as in `SAMPLE GAME_DIR RANKING [TOOL] WINNER SCORE GAME_TYPE
CATEGORY`. For the Windows build the paths are given as Windows names; a
sample that runs on the host (the Python one) gets the emulator words, which
start a Windows program there, wrapped around each program instead.

Each case checks the sample's exit status and first line, rkg.s afterwards,
that data/dump.s is gone, and with the tool what the sample read back.
"""
import argparse
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
EXAMPLE_GAME = ROOT / "examples" / "game"
ENTERED = "ranking entered the result"
UNCHANGED = "ranking changed nothing (rkg.s missing or refused, or another run kept the lock)"

CASES = [
    {
        "name": "a long UTF-8 winner with an & enters, cut at a character boundary",
        "game": EXAMPLE_GAME,
        "result": ["Żaneta & Świętochowska-Łukaszewiczówna", "500", "Estandar", "facil"],
        "status": 0,
        "first_line": ENTERED,
        "rkg.s": "NUMCATESTR=2&REST0=Facil$Żaneta + Świętochowska-Łukaszewicz~500$Luis~120"
                 "$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg",
        "table": "standard", "category": "Facil",
        "entries": [["Żaneta + Świętochowska-Łukaszewicz", 500], ["Luis", 120], ["Ana", 95]],
        "python_tail": ["Facil (standard table):",
                        "   1. Żaneta + Świętochowska-Łukaszewicz 500",
                        "   2. Luis 120",
                        "   3. Ana 95",
                        "Żaneta + Świętochowska-Łukaszewicz is number 1"],
    },
    {
        "name": "a new category of another game type, with the separators of rkg.s",
        "game": EXAMPLE_GAME,
        "result": ["Eva~Luz", "-3", "torneo", "Copa $1"],
        "status": 0,
        "first_line": ENTERED,
        "rkg.s": "NUMCATESTR=2&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300&NUMCATDESR=2"
                 "&RDES0=Dificil$Eva~-5&RDES1=Copa _1$Eva_Luz~-3&ZZ=dfg",
        "table": "non_standard", "category": "Copa _1",
        "entries": [["Eva_Luz", -3]],
        "python_tail": ["Copa _1 (non-standard table):",
                        "   1. Eva_Luz -3",
                        "Eva_Luz is number 1"],
    },
    {
        "name": "a game directory without rkg.s: nothing is made",
        "game": None,
        "result": ["Ana", "10", "estandar", "Facil"],
        "status": 1,
        "first_line": UNCHANGED,
        "rkg.s": None,
    },
]


def windows_name(path):
    """The name Wine gives a host path (its drive Z: is the host's root)."""
    return "Z:" + str(path).replace("/", "\\")


def wrapper(work, name, words, program):
    """A host script that starts the Windows `program` through the emulator."""
    script = work / name
    quoted = " ".join("'" + w.replace("'", "'\\''") + "'" for w in words + [program])
    script.write_text(f'#!/bin/sh\nexec {quoted} "$@"\n')
    script.chmod(0o755)
    return str(script)


def run_case(case, options, work):
    failures = []
    game = work / "game"
    if case["game"]:
        shutil.copytree(case["game"], game)
        (game / "data" / "dump.s").unlink()
    else:
        (game / "data").mkdir(parents=True)
    ranking, tool = options.ranking, options.tool
    if options.emulator_word:
        ranking = wrapper(work, "ranking", options.emulator_word, ranking)
        tool = tool and wrapper(work, "ranking-tool", options.emulator_word, tool)
        game_arg = str(game)
    elif options.target == "windows":
        ranking, tool = windows_name(ranking), tool and windows_name(tool)
        game_arg = windows_name(game)
    else:
        game_arg = str(game)
    command = options.sample + [game_arg, ranking] + ([tool] if tool else []) + case["result"]
    # Wine reads the arguments in the locale's character set.
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    run = subprocess.run(command, cwd=work, stdin=subprocess.DEVNULL, capture_output=True,
                         env=environment, timeout=120)
    lines = run.stdout.decode("utf-8", errors="replace").replace("\r\n", "\n").split("\n")
    if run.returncode != case["status"]:
        failures.append(f"exit status {run.returncode}, expected {case['status']}")
    if lines[0] != case["first_line"]:
        failures.append(f"first line {lines[0]!r}, expected {case['first_line']!r}")
    ranking_file = game / "rkg.s"
    if case["rkg.s"] is None:
        if ranking_file.exists():
            failures.append("rkg.s was made")
    elif not ranking_file.is_file() or ranking_file.read_bytes() != case["rkg.s"].encode("utf-8"):
        failures.append(f"rkg.s is {ranking_file.read_bytes() if ranking_file.is_file() else None!r},"
                        f" expected {case['rkg.s']!r}")
    if (game / "data" / "dump.s").exists():
        failures.append("data/dump.s is left for another run to enter again")
    if tool and case["status"] == 0:
        failures += check_read_back(case, lines[1:], options.sample)
    if failures:
        failures.append("the sample printed:\n" + run.stdout.decode("utf-8", errors="replace")
                        + run.stderr.decode("utf-8", errors="replace"))
    return failures


def check_read_back(case, rest, sample):
    """The Python sample prints the category; the C++ one the tool's JSON."""
    while rest and rest[-1] == "":
        rest.pop()
    if any(word.endswith(".py") for word in sample):
        if rest != case["python_tail"]:
            return [f"the ranking read back is {rest}, expected {case['python_tail']}"]
        return []
    try:
        ranking = json.loads("\n".join(rest))
    except json.JSONDecodeError as error:
        return [f"the ranking read back is no JSON: {error}"]
    for category in ranking[case["table"]]:
        if category["name"] == case["category"]:
            entries = [[e["player"], e["score"]] for e in category["entries"]]
            if entries != case["entries"]:
                return [f"{case['category']} reads {entries}, expected {case['entries']}"]
            return []
    return [f"no category {case['category']} in the JSON read back"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--target", choices=["native", "windows"], required=True)
    parser.add_argument("--ranking", required=True)
    parser.add_argument("--tool", default="")
    parser.add_argument("--emulator-word", action="append", default=[])
    parser.add_argument("sample", nargs="+")
    options = parser.parse_args()
    status = 0
    for case in CASES:
        with tempfile.TemporaryDirectory() as work:
            failures = run_case(case, options, pathlib.Path(work))
        print(("FAIL: " if failures else "ok: ") + case["name"])
        for failure in failures:
            print("    " + failure)
        status |= bool(failures)
    if not options.tool:
        print("(no ranking-tool in this build: nothing was read back)")
    return status


if __name__ == "__main__":
    sys.exit(main())
