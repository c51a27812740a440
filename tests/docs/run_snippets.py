"""Runs the fenced blocks of a document as a reader would, against an
install of the build (cmake --install into a scratch folder).

    run_snippets.py DOC --build BUILD --game GAME --cmake CMAKE --cc CC
                    --libdir LIBDIR --generator GENERATOR [--windows -- EMULATOR...]

What each block is, by its info string and first line:

- A block whose first line is a comment naming a file (`/* my_game.c: ... */`,
  `# CMakeLists.txt`) is that file: every such file is written into one
  project folder before any block runs, for the recipes to build.
- ```c with a main() is built against the install (C90, warnings as errors)
  and run with a fresh copy of the example game as its argument and working
  folder; without one it is compiled only. The ```text block that follows a
  program is what it must print.
- ```python runs with the installed module and library (PYTHONPATH,
  RANKING_LIBRARY), as the document says to, in the same way.
- ```sh blocks run with bash -e in the project folder, those under one
  heading in one shell, in a clean environment; /path/to/ranking stands for
  the install and /path/to/game for a fresh copy of the example game.
- ```sh mingw blocks are the Windows recipes: a Windows build runs them with
  its own compiler, then the my_game.exe they made under its emulator, which
  must print what my_game.c prints.
- ```cmake blocks must name their file; they are built by the recipes.

A native build runs all but the MinGW blocks; a Windows build runs the C and
MinGW blocks (the rest needs the native library or tools). Exit 0 when
every block that ran passed, 1 when one failed (each failure is told), 77
when a tool that a recipe needs is missing (the rest still runs and must
pass)."""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

NAMED_FILE = re.compile(r"^(?:/\*|#)\s*((?:[\w-]+\.(?:c|py))|CMakeLists\.txt)\b")
HAS_MAIN = re.compile(r"^int main\(", re.M)
MINGW_GCC = re.compile(r"\b(?:x86_64|i686)-w64-mingw32-gcc\b")
C_FLAGS = ["-std=c90", "-Wall", "-Wextra", "-Wpedantic", "-Wdeclaration-after-statement",
           "-Werror"]
# Variables of the user's shell that would let a recipe work without its own steps.
UNSET = ("PKG_CONFIG_PATH", "PKG_CONFIG_LIBDIR", "LD_LIBRARY_PATH", "RANKING_LIBRARY",
         "PYTHONPATH", "CMAKE_PREFIX_PATH", "CPATH", "LIBRARY_PATH", "C_INCLUDE_PATH")


class Block:
    def __init__(self, line, lang, tags, text, heading):
        self.line = line
        self.lang = lang
        self.tags = tags
        self.text = text
        self.heading = heading
        self.output = None  # the ```text block that follows, for a program
        match = NAMED_FILE.match(text)
        self.name = match.group(1) if match else None

    def where(self):
        return f"line {self.line} ({self.name or self.lang})"


def read_blocks(path):
    blocks, heading, fence = [], "", None
    with open(path, encoding="utf-8") as doc:
        for number, line in enumerate(doc, 1):
            if fence is None:
                if line.startswith("```"):
                    info = line[3:].split()
                    fence = (number, info[0] if info else "", info[1:], [])
                elif line.startswith("#"):
                    heading = line.strip("# \n")
            elif line.startswith("```"):
                start, lang, tags, lines = fence
                blocks.append(Block(start, lang, tags, "".join(lines), heading))
                fence = None
            else:
                fence[3].append(line)
    if fence is not None:
        raise SystemExit(f"{path}:{fence[0]}: a block that never ends")
    return attach_outputs(path, blocks)


def is_program(block):
    return block.lang == "python" or (block.lang == "c" and HAS_MAIN.search(block.text))


def attach_outputs(path, blocks):
    kept = []
    for block in blocks:
        if block.lang == "text":
            if not kept or not is_program(kept[-1]) or kept[-1].output is not None:
                raise SystemExit(f"{path}:{block.line}: a text block must follow a program")
            kept[-1].output = block.text
        else:
            kept.append(block)
    return kept


class Run:
    def __init__(self, args):
        self.args = args
        self.work = tempfile.mkdtemp(prefix="docs-")
        self.prefix = os.path.join(self.work, "install")
        self.libdir = os.path.join(self.prefix, args.libdir)
        self.project = os.path.join(self.work, "project")
        self.failures = 0
        self.missing = []
        self.copies = 0
        os.mkdir(self.project)

    def fail(self, block, what, detail=""):
        print(f"FAIL: {block.where()}: {what}")
        if detail:
            print(detail.rstrip())
        self.failures += 1

    def install(self):
        done = subprocess.run([self.args.cmake, "--install", self.args.build, "--prefix",
                               self.prefix], capture_output=True, text=True)
        if done.returncode != 0:
            raise SystemExit(f"cmake --install failed:\n{done.stdout}{done.stderr}")

    def game_copy(self):
        self.copies += 1
        copy = os.path.join(self.work, f"game{self.copies}")
        shutil.copytree(self.args.game, copy, symlinks=True)
        return copy

    def environment(self):
        env = {k: v for k, v in os.environ.items() if k not in UNSET}
        env["PATH"] = os.path.dirname(self.args.cmake) + os.pathsep + env.get("PATH", "")
        env["CMAKE_GENERATOR"] = self.args.generator
        env["PYTHONDONTWRITEBYTECODE"] = "1"
        return env

    def placeholders(self, text):
        text = text.replace("/path/to/ranking/lib/", self.libdir + "/")
        text = text.replace("/path/to/ranking", self.prefix)
        return re.sub("/path/to/game", lambda _: self.game_copy(), text)

    def check_output(self, block, done):
        if done.returncode != 0:
            self.fail(block, f"exit {done.returncode}", done.stdout + done.stderr)
        elif block.output is not None and done.stdout.replace("\r\n", "\n") != block.output:
            self.fail(block, "printed something else",
                      f"expected:\n{block.output}got:\n{done.stdout}{done.stderr}")
        else:
            print(f"ran: {block.where()}")

    # ---- blocks

    def c_block(self, index, block):
        source = os.path.join(self.work, block.name or f"block{index}.c")
        with open(source, "w", encoding="utf-8") as out:
            out.write(block.text)
        include = ["-I" + os.path.join(self.prefix, "include")]
        if not HAS_MAIN.search(block.text):
            done = subprocess.run([self.args.cc, *C_FLAGS, *include, "-c", source, "-o",
                                   source + ".o"], capture_output=True, text=True)
            if done.returncode != 0:
                self.fail(block, "does not compile", done.stderr)
            else:
                print(f"compiled: {block.where()}")
            return
        program = os.path.join(self.work, f"program{index}")
        link = ["-L" + self.libdir, "-lranking"]
        if self.args.windows:
            program += ".exe"
            shutil.copy(os.path.join(self.prefix, "ranking.dll"), self.work)
        else:
            link.append("-Wl,-rpath," + self.libdir)
        done = subprocess.run([self.args.cc, *C_FLAGS, *include, source, "-o", program, *link],
                              capture_output=True, text=True)
        if done.returncode != 0:
            self.fail(block, "does not build", done.stderr)
            return
        self.run_program(block, [program])

    def run_program(self, block, command):
        game = self.game_copy()
        done = subprocess.run([*self.args.emulator, *command, game], cwd=game,
                              capture_output=True, text=True, env=self.environment())
        self.check_output(block, done)

    def python_block(self, index, block):
        script = os.path.join(self.work, block.name or f"block{index}.py")
        with open(script, "w", encoding="utf-8") as out:
            out.write(block.text)
        env = self.environment()
        env["PYTHONPATH"] = os.path.join(self.prefix, "share", "ranking", "python")
        env["RANKING_LIBRARY"] = os.path.join(self.libdir, "libranking.so.2")
        game = self.game_copy()
        done = subprocess.run([sys.executable, script, game], cwd=game, capture_output=True,
                              text=True, env=env)
        self.check_output(block, done)

    def shell_blocks(self, blocks):
        script = "".join(self.placeholders(block.text) for block in blocks)
        for tool in ("cc", "pkg-config", "python3"):
            if re.search(rf"(?<![\w/-]){tool}(?![\w-])", script) and shutil.which(tool) is None:
                self.missing.append(f"{tool}, for the blocks at {blocks[0].where()}")
                return
        done = subprocess.run(["bash", "-e", "-c", script], cwd=self.project,
                              capture_output=True, text=True, env=self.environment())
        if done.returncode != 0:
            self.fail(blocks[0], f"the recipe under \"{blocks[0].heading}\" exits "
                      f"{done.returncode}", done.stdout + done.stderr)
        else:
            print(f"ran: the recipe under \"{blocks[0].heading}\" "
                  f"(lines {', '.join(str(b.line) for b in blocks)})")

    def mingw_block(self, block, my_game):
        script = MINGW_GCC.sub(lambda _: self.args.cc, self.placeholders(block.text))
        for name in ("my_game.exe", "ranking.dll"):
            path = os.path.join(self.project, name)
            if os.path.exists(path):
                os.remove(path)
        done = subprocess.run(["bash", "-e", "-c", script], cwd=self.project,
                              capture_output=True, text=True, env=self.environment())
        if done.returncode != 0:
            self.fail(block, f"exits {done.returncode}", done.stdout + done.stderr)
            return
        if my_game is None:
            self.fail(block, "there is no my_game.c block whose output to expect")
            return
        my_game_run = Block(block.line, block.lang, block.tags, block.text, block.heading)
        my_game_run.output = my_game.output
        self.run_program(my_game_run, [os.path.join(self.project, "my_game.exe")])


def not_run(block, why):
    print(f"not run: {block.where()}: {why}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("doc")
    parser.add_argument("--build", required=True)
    parser.add_argument("--game", required=True)
    parser.add_argument("--cmake", required=True)
    parser.add_argument("--cc", required=True)
    parser.add_argument("--libdir", required=True)
    parser.add_argument("--generator", required=True)
    parser.add_argument("--windows", action="store_true")
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    args.emulator = argv[split + 1:]

    blocks = read_blocks(args.doc)
    run = Run(args)
    try:
        run.install()
        for block in blocks:
            if block.name is not None:
                with open(os.path.join(run.project, block.name), "w", encoding="utf-8") as out:
                    out.write(block.text)
        my_game = next((b for b in blocks if b.name == "my_game.c"), None)
        section = []
        for index, block in enumerate(blocks):
            if section and (block.lang != "sh" or block.tags
                            or block.heading != section[0].heading):
                run.shell_blocks(section)
                section = []
            windows_recipe = block.lang == "sh" and block.tags == ["mingw"]
            if block.lang == "c":
                run.c_block(index, block)
            elif windows_recipe and args.windows:
                run.mingw_block(block, my_game)
            elif windows_recipe:
                not_run(block, "a Windows build runs it")
            elif block.lang == "cmake" and block.name is not None:
                pass  # a file of the project
            elif args.windows and block.lang in ("sh", "python"):
                not_run(block, "the native build runs it")
            elif block.lang == "python":
                run.python_block(index, block)
            elif block.lang == "sh" and not block.tags:
                section.append(block)
            else:
                run.fail(block, f"a block of a kind this test does not know: ```{block.lang} "
                         f"{' '.join(block.tags)}")
        if section:
            run.shell_blocks(section)
    finally:
        shutil.rmtree(run.work, ignore_errors=True)
    if run.failures:
        print(f"{run.failures} block(s) of {args.doc} failed")
        return 1
    if run.missing:
        print("SKIPPED: not installed: " + "; ".join(run.missing))
        return 77
    print(f"every block of {args.doc} that runs here passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
