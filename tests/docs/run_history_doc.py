"""Checks docs/history.md against the schema, the example and jq.

    run_history_doc.py DOC SCHEMA EXAMPLES

Every ```json block of DOC is one line of the sample history, and must
validate against SCHEMA. The sample is those lines, in order. Every
```sh sample block runs with bash in a game directory holding the sample
as rkg.s.history, with "examples/history/" standing for EXAMPLES, and must
print the ```text block after it. It must print the same where the history
also holds what readers skip, in the forms each block claims to skip:

- every sample block: a line that is not JSON, one that is no object, and a
  torn last line (the start of a line, no LF);
- `sample both`: the older lines in rkg.s.history.1, which ends torn;
- `sample strict`, which skips what the programs skip: a whole line whose
  LF alone is missing at the end.

Exit 0 when every block passed, 1 when one failed (each failure is told),
77 when jq or jsonschema is missing (the rest still runs and must pass).
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

TORN = b'{"time":"2026-12-22T09:10:00Z","by":"ranking","change":"result","winner":"Zoe","sco'
WHOLE_BUT_LF = (b'{"time":"2026-12-22T09:10:00Z","by":"ranking","change":"result",'
                b'"table":"non-standard","category":"Arena","winner":"Zoe","score":999,'
                b'"rank":1,"new_category":false,'
                b'"ranking":{"fnv1a64":"0000000000000001","size":1}}')
FOREIGN = b"not json\n[1]\n"


def read_blocks(path):
    """(line, language, tags, text) of each fenced block."""
    blocks, fence = [], None
    with open(path, encoding="utf-8") as doc:
        for number, line in enumerate(doc, 1):
            if fence is None:
                if line.startswith("```"):
                    info = line[3:].split()
                    fence = (number, info[0] if info else "", info[1:], [])
            elif line.startswith("```"):
                start, lang, tags, lines = fence
                blocks.append((start, lang, tags, "".join(lines)))
                fence = None
            else:
                fence[3].append(line)
    return blocks


def check_lines(blocks, schema_path):
    """The sample's lines, and what is wrong with them."""
    lines, failures = [], []
    try:
        import jsonschema
    except ImportError:
        jsonschema = None
    validator = None
    if jsonschema is not None:
        schema = json.loads(pathlib.Path(schema_path).read_text(encoding="utf-8"))
        validator = jsonschema.validators.validator_for(schema)(schema)
    for number, lang, _, text in blocks:
        if lang != "json":
            continue
        if text.count("\n") != 1:
            failures.append(f"line {number}: a json block is not one line")
            continue
        line = json.loads(text)
        if validator is not None:
            failures += [f"line {number}: {e.message}" for e in validator.iter_errors(line)]
        lines.append(text.encode("utf-8"))
    return lines, failures, validator is not None


def variants(lines, tags):
    """(name, {file name: bytes}) of each history the block must read alike."""
    whole = b"".join(lines)
    middle = b"".join(lines[:4]) + FOREIGN + b"".join(lines[4:])
    yield "the sample", {"rkg.s.history": whole}
    yield "foreign and torn lines", {"rkg.s.history": middle + TORN}
    if "both" in tags or "strict" in tags:
        half = len(lines) // 2
        yield "two files", {"rkg.s.history.1": b"".join(lines[:half]) + TORN,
                            "rkg.s.history": b"".join(lines[half:])}
    if "strict" in tags:
        yield "a last line without its LF", {"rkg.s.history": whole + WHOLE_BUT_LF}


def run_block(number, tags, text, expected, lines, examples):
    failures = []
    script = text.replace("examples/history/", f"{examples}/")
    for name, files in variants(lines, tags):
        with tempfile.TemporaryDirectory() as folder:
            for file_name, data in files.items():
                (pathlib.Path(folder) / file_name).write_bytes(data)
            done = subprocess.run(["bash", "-e", "-c", script], cwd=folder,
                                  capture_output=True, text=True, check=False)
        if done.returncode != 0 or done.stdout != expected:
            failures.append(f"line {number}, {name}: exit {done.returncode}\n"
                            f"--- printed\n{done.stdout}--- expected\n{expected}"
                            f"--- stderr\n{done.stderr}")
    return failures


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    doc, schema, examples = argv[1], argv[2], pathlib.Path(argv[3]).resolve()
    blocks = read_blocks(doc)
    lines, failures, validated = check_lines(blocks, schema)
    missing = [] if validated else ["python3 jsonschema"]
    has_jq = shutil.which("jq") is not None
    ran = 0
    for i, (number, lang, tags, text) in enumerate(blocks):
        if lang != "sh" or "sample" not in tags:
            continue
        if i + 1 >= len(blocks) or blocks[i + 1][1] != "text":
            failures.append(f"line {number}: a sample block with no text block after it")
            continue
        if "jq" in text.split() and not has_jq:
            if "jq" not in missing:
                missing.append("jq")
            continue
        ran += 1
        failures += run_block(number, tags, text, blocks[i + 1][3], lines, examples)
    if ran == 0 and not missing:
        failures.append("no sample block ran")
    for failure in failures:
        print(failure)
    if failures:
        return 1
    if missing:
        print(f"SKIPPED: needs {' and '.join(missing)}; the rest passed")
        return 77
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
