#!/usr/bin/env python3
"""Checks of the history beside rkg.s for the shell tests, each printing
"FAIL: ..." for what is wrong and exiting 1 when anything was:

  history_check.py fingerprint FILE
      prints the fingerprint of FILE as a line carries it: "FNV SIZE"
  history_check.py killed OLD NEW BY OLD_HISTORY STATE...
      each STATE a folder left by a change (OLD to NEW, made by BY) killed
      at a system call: its rkg.s, rkg.s.history and the names beside them
      (names), then after a run: rkg.s.after and rkg.s.history.after
  history_check.py chain HISTORY RANKING [--start FILE] [--count BY=N]...
                         [--winners BY] [--breaks-at K=FILE]...
                         [--lines-missing-at K]...
      every line whole and read as a JSON object, each line's
      "ranking_before" the "ranking" of the line before it (but at line K,
      1-based, which starts from FILE), the first one's FILE's (--start),
      the last "ranking" RANKING's; N lines made by BY, the winners of BY's
      lines all different, and "lines_missing": true on line K and no other
"""
import json
import os
import sys

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def fingerprint(data):
    value = 0xCBF29CE484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return {"fnv1a64": "%016x" % value, "size": len(data)}


def read(path):
    with open(path, "rb") as f:
        return f.read()


def lines_of(data, where):
    """The lines of a history as objects; None where one is not whole."""
    if data and not data.endswith(b"\n"):
        fail("%s: the last line is torn: %r" % (where, data[-80:]))
        return None
    lines = []
    for number, text in enumerate(data.split(b"\n")[:-1], 1):
        try:
            line = json.loads(text.decode("utf-8"))
        except (UnicodeDecodeError, ValueError):
            fail("%s: line %d is no JSON object: %r" % (where, number, text[:120]))
            return None
        if not isinstance(line, dict) or "ranking" not in line:
            fail("%s: line %d has no ranking: %r" % (where, number, text[:120]))
            return None
        lines.append(line)
    return lines


def check_killed(old, new, by, old_history, state):
    """One kill: rkg.s old or new, the history the old lines and at most the
    new change's line, and a run afterwards appending its own line."""
    ranking = read(os.path.join(state, "rkg.s"))
    history = read(os.path.join(state, "rkg.s.history"))
    name = os.path.basename(state)
    if ranking not in (old, new):
        fail("%s: rkg.s is neither the old nor the new ranking" % name)
        return "?"
    if not history.startswith(old_history):
        fail("%s: the old lines of the history are not as they were" % name)
        return "?"
    added = lines_of(history[len(old_history):], name)
    if added is None:
        return "?"
    names = read(os.path.join(state, "names")).decode().split()
    for left in ("rkg.s.history.missed", "rkg.s.history.next", "rkg.s.history.1"):
        if left in names:
            fail("%s: %s was left" % (name, left))
    kind = "old"
    if ranking == old and added:
        fail("%s: rkg.s is old, and the history has a line for the change: %s" % (name, added))
    elif ranking == new:
        kind = "new, its line lost" if not added else "new"
        if len(added) > 1:
            fail("%s: %d lines for one change" % (name, len(added)))
        for line in added:
            if line.get("by") != by:
                fail("%s: the line is by %r, not %r" % (name, line.get("by"), by))
            if line["ranking"] != fingerprint(new):
                fail("%s: the line's ranking %s is not rkg.s's" % (name, line["ranking"]))
            if line.get("ranking_before") != fingerprint(old):
                fail("%s: the line's ranking_before %s is not the old rkg.s's"
                     % (name, line.get("ranking_before")))
    after = read(os.path.join(state, "rkg.s.after"))
    history_after = read(os.path.join(state, "rkg.s.history.after"))
    if not history_after.startswith(history):
        fail("%s: the run after the kill changed the lines before its own" % name)
        return kind
    run_lines = lines_of(history_after[len(history):], name + ", then a run")
    if run_lines is None:
        return kind
    if len(run_lines) != 1:
        fail("%s: the run after the kill appended %d lines" % (name, len(run_lines)))
    elif (run_lines[0].get("ranking_before") != fingerprint(ranking)
          or run_lines[0]["ranking"] != fingerprint(after)):
        fail("%s: the line of the run after the kill does not go from rkg.s to its new one"
             % name)
    return kind


def killed(arguments):
    old, new = read(arguments[0]), read(arguments[1])
    by, old_history = arguments[2], read(arguments[3])
    kinds = {}
    for state in arguments[4:]:
        kind = check_killed(old, new, by, old_history, state)
        kinds[kind] = kinds.get(kind, 0) + 1
    print("%s killed at %d calls: %s" % (by, len(arguments) - 4,
          ", ".join("%d %s" % (n, k) for k, n in sorted(kinds.items()))))


def chain(arguments):
    history_path, ranking_path = arguments[0], arguments[1]
    start, counts, winners_of, breaks, missing = None, {}, [], {}, []
    rest = arguments[2:]
    while rest:
        option, value = rest[0], rest[1]
        rest = rest[2:]
        if option == "--start":
            start = fingerprint(read(value))
        elif option == "--count":
            key, number = value.rsplit("=", 1)
            counts[key] = int(number)
        elif option == "--winners":
            winners_of.append(value)
        elif option == "--lines-missing-at":
            missing.append(int(value))
        elif option == "--breaks-at":
            number, path = value.split("=", 1)
            breaks[int(number)] = fingerprint(read(path))
        else:
            fail("unknown option " + option)
    lines = lines_of(read(history_path), history_path)
    if lines is None:
        return
    previous = start
    for number, line in enumerate(lines, 1):
        before = line.get("ranking_before")
        expected = breaks.get(number, previous)
        if number in breaks and before == previous:
            fail("line %d: the sequence goes on where rkg.s was changed by hand" % number)
        if expected is not None and before != expected:
            fail("line %d (%s): ranking_before %s, expected %s"
                 % (number, line.get("by"), before, expected))
        if (line.get("lines_missing") is True) != (number in missing):
            fail("line %d (%s): lines_missing is %s" % (number, line.get("by"),
                                                        line.get("lines_missing")))
        previous = line["ranking"]
    if lines and lines[-1]["ranking"] != fingerprint(read(ranking_path)):
        fail("the last line's ranking %s is not rkg.s's %s"
             % (lines[-1]["ranking"], fingerprint(read(ranking_path))))
    made = {}
    for line in lines:
        made[line.get("by")] = made.get(line.get("by"), 0) + 1
    for by, number in sorted(counts.items()):
        if made.get(by, 0) != number:
            fail("%d lines by %s, expected %d (one per change)" % (made.get(by, 0), by, number))
    for by in winners_of:
        winners = [line.get("winner") for line in lines if line.get("by") == by]
        for winner in sorted(set(winners)):
            if winners.count(winner) > 1:
                fail("the result of %s by %s has %d lines" % (winner, by, winners.count(winner)))
    print("%d lines, in sequence: %s" % (len(lines), ", ".join(
        "%d by %s" % (n, by) for by, n in sorted(made.items()))))


def main():
    command, arguments = sys.argv[1], sys.argv[2:]
    if command == "fingerprint":
        value = fingerprint(read(arguments[0]))
        print(value["fnv1a64"], value["size"])
    elif command == "killed":
        killed(arguments)
    elif command == "chain":
        chain(arguments)
    else:
        print("unknown command " + command)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
