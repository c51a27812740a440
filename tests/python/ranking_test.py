"""python/ranking.py against the built library and programs.

The environment names them: RANKING_LIBRARY (the shared library, which the
module loads from there), RANKING_SOURCE_DIR, RANKING_PROGRAM (`ranking`),
RANKING_TOOL and RANKING_HOLD_LOCK (tests/wine/hold_lock.cpp), the last two
empty when the build has none. PYTHONPATH holds python/.
"""
import contextlib
import datetime
import io
import json
import os
import re
import subprocess
import sys
import tempfile
import textwrap
import time
import unittest

import ranking
from ranking import NON_STANDARD, STANDARD

SOURCE = os.environ["RANKING_SOURCE_DIR"]
PROGRAM = os.environ["RANKING_PROGRAM"]
TOOL = os.environ.get("RANKING_TOOL", "")
HOLD_LOCK = os.environ.get("RANKING_HOLD_LOCK", "")
EXAMPLE_GAME = os.path.join(SOURCE, "examples", "game")
TOOL_CASES = os.path.join(SOURCE, "tests", "tool", "cases")

EXAMPLE_RANKING = (b"NUMCATESTR=2&REST0=Facil$Luis~120$Ana~95&REST1=Nivel 1$Eva~300"
                   b"&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg")
# A full ten, for the entry that drops out.
FULL_TEN = (b"NUMCATESTR=1&REST0=Top" + b"".join(b"$P%d~%d" % (i, 110 - 10 * i)
                                                  for i in range(1, 11))
            + b"&NUMCATDESR=0&ZZ=dfg")


def read(path):
    with open(path, "rb") as f:
        return f.read()


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def shown(game, table):
    """A table as [(category, [(player, score), ...]), ...]."""
    return [(c.name, [(e.player, e.score) for e in c.entries]) for c in game.categories(table)]


class GameDirTest(unittest.TestCase):
    """Each test's game directories, in a folder of its own."""

    def setUp(self):
        folder = tempfile.TemporaryDirectory()
        self.addCleanup(folder.cleanup)
        self.folder = folder.name

    def game(self, name="game", ranking_bytes=EXAMPLE_RANKING):
        path = os.path.join(self.folder, name)
        os.makedirs(os.path.join(path, "data"))
        if ranking_bytes is not None:
            write(os.path.join(path, "rkg.s"), ranking_bytes)
        return path


class TablesTest(GameDirTest):
    def test_reads_both_tables(self):
        with ranking.open(EXAMPLE_GAME) as game:
            self.assertEqual(shown(game, STANDARD), [("Facil", [("Luis", 120), ("Ana", 95)]),
                                                     ("Nivel 1", [("Eva", 300)])])
            self.assertEqual(shown(game, NON_STANDARD), [("Dificil", [("Eva", -5)])])
            self.assertEqual(game.category_count(STANDARD), 2)
            self.assertEqual(game.entry(STANDARD, 0, 2), ranking.Entry(2, "Ana", b"Ana", 95))
            nivel = game.category(STANDARD, 1)
            self.assertEqual((nivel.table, nivel.index, nivel.name_bytes),
                             (STANDARD, 1, b"Nivel 1"))

    def test_finds_categories_as_a_result_does(self):
        cases = [(STANDARD, "FACIL", 0), (STANDARD, b"nivel 1", 1), (NON_STANDARD, "dificil", 0),
                 (STANDARD, "Dificil", None), (STANDARD, "Fácil", None)]
        with ranking.open(EXAMPLE_GAME) as game:
            for table, name, index in cases:
                self.assertEqual(game.find_category(table, name), index, name)

    def test_out_of_range(self):
        cases = [(ranking.NotFound, lambda g: g.entry(STANDARD, 0, 3)),
                 (ranking.NotFound, lambda g: g.entry(NON_STANDARD, 1, 1)),
                 (ranking.NotFound, lambda g: g.category(STANDARD, 2)),
                 (ranking.BadArgument, lambda g: g.categories(2)),
                 # Not cut to 32 bits: table 0, rank 1.
                 (ranking.BadArgument, lambda g: g.categories(2**32)),
                 (ranking.BadArgument, lambda g: g.entry(STANDARD, 0, 2**32 + 1)),
                 (ranking.BadArgument, lambda g: g.find_category(7, "Facil"))]
        with ranking.open(EXAMPLE_GAME) as game:
            for error, call in cases:
                with self.assertRaises(error):
                    call(game)

    def test_predict_changes_nothing(self):
        cases = [(("Zoe", 130, "estandar", "facil"),
                  ranking.Placement(ranking.ENTERED, STANDARD, 0, 1, None, None, None)),
                 (("Zoe", 1, "otro", "Nueva"),
                  ranking.Placement(ranking.NEW_CATEGORY, NON_STANDARD, 1, 1, None, None, None))]
        path = self.game()
        with ranking.open(path) as game:
            for result, placement in cases:
                self.assertEqual(game.predict(*result), placement)
            self.assertEqual(shown(game, NON_STANDARD), [("Dificil", [("Eva", -5)])])
        self.assertEqual(read(os.path.join(path, "rkg.s")), EXAMPLE_RANKING)

    def test_with_closes(self):
        with ranking.open(EXAMPLE_GAME) as game:
            self.assertFalse(game.closed)
        self.assertTrue(game.closed)
        with self.assertRaises(ValueError):
            game.categories(STANDARD)
        game.close()
        self.assertTrue(game.closed)
        with self.assertRaises(ranking.NotFound):
            with ranking.open(EXAMPLE_GAME) as failing:
                failing.entry(STANDARD, 0, 9)
        self.assertTrue(failing.closed)

    def test_docstring_example_runs(self):
        lines = ranking.__doc__.splitlines()
        start = next(i for i, line in enumerate(lines) if line.startswith("    "))
        end = next(i for i in range(start, len(lines))
                   if lines[i] and not lines[i].startswith("    "))
        example = "\n".join(lines[start:end])
        out = io.StringIO()
        cwd = os.getcwd()
        os.chdir(SOURCE)
        try:
            with contextlib.redirect_stdout(out):
                exec(textwrap.dedent(example), {})
        finally:
            os.chdir(cwd)
        self.assertIn("Facil 1 Luis 120\n", out.getvalue())
        self.assertIn("Zoe would be number 1\n", out.getvalue())
        self.assertIn("Luis entered None\n", out.getvalue())


class RecordTest(GameDirTest):
    def run_program(self, path, winner, score, game_type, category):
        write(os.path.join(path, "data", "dump.s"),
              b"__ultimaPuntuacion=%d&__ultimoGanador=%s&__tipoJuego=%s&__categoriaJuego=%s&"
              % (score, winner, game_type, category))
        subprocess.run([PROGRAM], cwd=path, stdin=subprocess.DEVNULL, check=True,
                       stdout=subprocess.DEVNULL)

    def test_records_as_the_program_does(self):
        cases = [
            # ranking, result, placement, the name and category read back
            (EXAMPLE_RANKING, ("Zoë Ñúñez", 130, "estandar", "facil"),
             (ranking.ENTERED, STANDARD, 0, 1, None), ("Zoë Ñúñez", "Facil")),
            (EXAMPLE_RANKING, ("日本", 50, "otro", "日本"),
             (ranking.NEW_CATEGORY, NON_STANDARD, 1, 1, None), ("日本", "日本")),
            (FULL_TEN, ("Zoë", 55, "ESTANDAR", "top"),
             (ranking.ENTERED, STANDARD, 0, 6, ("P10", b"P10", 10)), ("Zoë", "Top")),
            (FULL_TEN, ("Jos\xe9", 5, "estandar", "Top"),
             (ranking.BELOW_TEN, STANDARD, 0, None, None), None),
            # Bytes go in as they are: Windows-1252 is read back as such.
            (EXAMPLE_RANKING, (b"Jos\xe9", 40, b"estandar", b"NI\xd1OS"),
             (ranking.NEW_CATEGORY, STANDARD, 2, 1, None), ("José", "NIÑOS")),
        ]
        for number, (start, result, placement, read_back) in enumerate(cases):
            with self.subTest(result=result):
                encoded = tuple(t.encode() if isinstance(t, str) else t for t in result)
                path = self.game(f"lib{number}", start)
                program = self.game(f"program{number}", start)
                with ranking.open(path) as game:
                    got = game.record(*result)
                    outcome, table, category, rank, dropped = placement
                    self.assertEqual(got.outcome, outcome)
                    self.assertEqual((got.table, got.category, got.rank), (table, category, rank))
                    self.assertEqual(got.entered, rank is not None)
                    got_dropped = (got.dropped_player, got.dropped_player_bytes, got.dropped_score)
                    self.assertEqual(got_dropped, dropped or (None, None, None))
                    if read_back is not None:
                        entry = game.entry(table, category, rank)
                        self.assertEqual((entry.player, entry.player_bytes),
                                         (read_back[0], encoded[0]))
                        self.assertEqual(game.category(table, category).name, read_back[1])
                self.run_program(program, *encoded)
                self.assertEqual(read(os.path.join(path, "rkg.s")),
                                 read(os.path.join(program, "rkg.s")))

    def test_names_as_the_tool_shows_them(self):
        if not TOOL:
            self.skipTest("the build has no ranking-tool")
        # Names at and near their fields' length (39 bytes for a player, 31
        # for a category), ending mid-character or not UTF-8 at all.
        players = [b"a" * 38 + b"\xC3", b"\xC3\xB1" + b"a" * 34 + b"\xF0\x9F\x8E",
                   b"a" * 37 + b"\xC3", b"a" * 29 + b"\xE2\x82", b"\x81\x8D\x8F\x90\x9D",
                   b"\xC0\xAF", b"\xED\xA0\x80", b"\xF4\x90\x80\x80", b"\xC3\xB1\xF1"]
        categories = [b"a" * 29 + b"\xE2\x82", b"a" * 30 + b"\xE2", b"a" * 30 + b"\xC0",
                      b"a" * 29 + b"\xE0\x80", b"a" * 28 + b"\xF0\x9FA",
                      b"\x80" + b"a" * 29 + b"\xC3"]
        rest = [b"REST%d=%s" % (i, name) for i, name in enumerate(categories)]
        rest[0] += b"".join(b"$%s~%d" % (player, 100 - i) for i, player in enumerate(players))
        rest[1:] = [r + b"$x~1" for r in rest[1:]]
        constructed = self.game(ranking_bytes=b"NUMCATESTR=%d&%s&NUMCATDESR=0&ZZ=dfg"
                                % (len(categories), b"&".join(rest)))
        for path in (os.path.join(TOOL_CASES, "show_json_names_not_utf8", "input"),
                     os.path.join(TOOL_CASES, "show_names_cut_at_full_length", "input"),
                     constructed):
            with self.subTest(path=path):
                json_text = subprocess.run([TOOL, "show", "--json"], cwd=path, check=True,
                                           stdout=subprocess.PIPE).stdout
                tables = json.loads(json_text)
                with ranking.open(path) as game:
                    for table, key in ((STANDARD, "standard"), (NON_STANDARD, "non_standard")):
                        self.assertEqual(self.as_json(game.categories(table)), tables[key])

    @staticmethod
    def as_json(categories):
        """Categories as `show --json` gives them: the bytes of a name only
        when it is not UTF-8."""
        def name(object, key, text, raw):
            object[key] = text
            if text.encode() != raw:
                object[key + "_bytes"] = raw.hex().upper()
            return object
        return [dict(name({}, "name", c.name, c.name_bytes),
                     entries=[dict(name({}, "player", e.player, e.player_bytes), score=e.score)
                              for e in c.entries])
                for c in categories]


class ErrorsTest(GameDirTest):
    def test_missing_rkg_s(self):
        empty = self.game(ranking_bytes=None)
        absent = os.path.join(self.folder, "absent")
        for directory, path in ((empty, os.path.join(empty, "rkg.s")), (absent, absent)):
            with self.subTest(directory=directory):
                with self.assertRaises(ranking.FileMissing) as raised:
                    ranking.open(directory)
                e = raised.exception
                self.assertEqual((e.status, e.file, e.byte, e.path), (1, "rkg.s", 0, path))
                self.assertEqual(e.status_text, ranking.status_text(1))
                self.assertTrue(str(e).startswith("rkg.s: "), str(e))

    def test_refused_rkg_s_in_checks_words(self):
        for case, byte in (("check_ranking_key_not_found", 1),
                           ("check_ranking_score_without_digit", 39)):
            with self.subTest(case=case):
                path = os.path.join(TOOL_CASES, case, "input")
                with open(os.path.join(TOOL_CASES, case, "expected", "stdout"),
                          encoding="utf-8") as f:
                    # check's verdict, after the counts it leads with
                    check_says = next(line for line in f if line.startswith("rkg.s:"))
                    check_says = check_says.rstrip("\n")
                with self.assertRaises(ranking.Refused) as raised:
                    ranking.open(path)
                e = raised.exception
                self.assertEqual((e.status, e.file, e.byte), (3, "rkg.s", byte))
                self.assertEqual(e.path, os.path.join(path, "rkg.s"))
                self.assertEqual(str(e), check_says)

    def test_not_a_file(self):
        path = self.game(ranking_bytes=None)
        os.mkdir(os.path.join(path, "rkg.s"))
        with self.assertRaises(ranking.NotReadable):
            ranking.open(path)

    def test_kept_handle_records_into_pending(self):
        refused = b"NUMCATSTR=1&REST0=Facil$Luis~120&NUMCATDESR=0&ZZ=dfg"
        path = self.game(ranking_bytes=refused)
        with ranking.open(path, strict=False) as game:
            self.assertIsInstance(game.load_error, ranking.Refused)
            self.assertEqual(game.categories(STANDARD), [])
            with self.assertRaises(ranking.Refused):
                game.record("Ana", 1, "estandar", "Facil")
        self.assertEqual(read(os.path.join(path, "rkg.s")), refused)
        self.assertEqual(read(os.path.join(path, "rkg.s.pending")),
                         b"__ultimaPuntuacion=1&__ultimoGanador=Ana&__tipoJuego=estandar"
                         b"&__categoriaJuego=Facil&\n")

    def test_busy_then_retried(self):
        if not HOLD_LOCK:
            self.skipTest("the build has no hold_lock_native")
        path = self.game()
        rkg_s = os.path.join(path, "rkg.s")
        ready, release = os.path.join(self.folder, "ready"), os.path.join(self.folder, "release")
        holder = subprocess.Popen([HOLD_LOCK, rkg_s, ready, release])
        try:
            for _ in range(1000):
                if os.path.exists(ready) or holder.poll() is not None:
                    break
                time.sleep(0.01)
            self.assertTrue(os.path.exists(ready), "the test could not take the lock")
            with ranking.open(path) as game:
                game.set_lock_wait(0)
                with self.assertRaises(ranking.Busy) as raised:
                    game.record("Zoë", 1, "otro", "Nueva")
                self.assertEqual(raised.exception.file, "rkg.s")
                self.assertEqual(read(rkg_s), EXAMPLE_RANKING)
                self.assertEqual(read(rkg_s + ".pending"),
                                 "__ultimaPuntuacion=1&__ultimoGanador=Zoë&__tipoJuego=otro"
                                 "&__categoriaJuego=Nueva&\n".encode())
                write(release, b"")
                self.assertEqual(holder.wait(60), 0)
                self.assertEqual(game.record("Zoë", 1, "otro", "Nueva").rank, 1)
        finally:
            write(release, b"")
            holder.wait(60)

    def test_bad_arguments(self):
        cases = [(ranking.BadArgument, "result", ("", 1, "estandar", "Facil")),
                 (ranking.BadArgument, "result", ("Ana", 1, "estandar", "")),
                 (ranking.BadArgument, "", ("Ana", 2**31, "estandar", "Facil")),
                 (ranking.BadArgument, "", ("A\0na", 1, "estandar", "Facil")),
                 (TypeError, None, ("Ana", 1.5, "estandar", "Facil")),
                 (TypeError, None, (7, 1, "estandar", "Facil"))]
        path = self.game()
        with ranking.open(path) as game:
            for error, file, result in cases:
                with self.subTest(result=result):
                    with self.assertRaises(error) as raised:
                        game.record(*result)
                    if file is not None:
                        self.assertEqual(raised.exception.file, file)
                        self.assertIsInstance(raised.exception, ValueError)
        self.assertEqual(read(os.path.join(path, "rkg.s")), EXAMPLE_RANKING)

    def test_library_not_found(self):
        with self.assertRaises(ranking.LibraryError):
            ranking.load_library(os.path.join(self.folder, "libnothing.so"))


class EditsTest(GameDirTest):
    def test_edits(self):
        path = self.game()
        rkg_s = os.path.join(path, "rkg.s")
        with ranking.open(path) as game:
            game.rename_category(STANDARD, "FACIL", "Fácil")
            self.assertEqual(read(rkg_s + ".bak"), EXAMPLE_RANKING)
            game.remove_entry(STANDARD, "fácil", 1)
            game.remove_player(ranking.BOTH_TABLES, "Eva")
            self.assertEqual(shown(game, STANDARD), [("Fácil", [("Ana", 95)])])
            self.assertEqual(shown(game, NON_STANDARD), [])
            game.reset_table(STANDARD)
            self.assertEqual(game.category_count(STANDARD), 0)
        with ranking.open(path) as again:
            self.assertEqual(again.categories(STANDARD), [])

    def test_edits_that_do_not_apply(self):
        cases = [(ranking.EditRefused, lambda g: g.rename_category(STANDARD, "Facil", "a$b")),
                 (ranking.EditRefused, lambda g: g.rename_category(STANDARD, "Facil", "NIVEL 1")),
                 (ranking.NotFound, lambda g: g.remove_entry(STANDARD, "Facil", 3)),
                 (ranking.NotFound, lambda g: g.reset_category(NON_STANDARD, "Facil")),
                 (ranking.NotFound, lambda g: g.remove_player(STANDARD, "Eva", "Facil"))]
        path = self.game()
        with ranking.open(path) as game:
            for error, edit in cases:
                with self.assertRaises(error) as raised:
                    edit(game)
                e = raised.exception
                self.assertTrue(e.message and str(e).startswith(e.file), str(e))
        self.assertEqual(read(os.path.join(path, "rkg.s")), EXAMPLE_RANKING)
        self.assertFalse(os.path.exists(os.path.join(path, "rkg.s.bak")))


def fingerprint(data):
    """A history line's fingerprint of an rkg.s: FNV-1a-64 and the size."""
    value = 0xCBF29CE484222325
    for byte in data:
        value = ((value ^ byte) * 0x100000001B3) % 2**64
    return {"fnv1a64": f"{value:016x}", "size": len(data)}


ZOE_FIRST = (b"NUMCATESTR=2&REST0=Facil$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300"
             b"&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg")


class DatesTest(GameDirTest):
    def kept(self, ranking_bytes=EXAMPLE_RANKING, history=b""):
        path = self.game(ranking_bytes=ranking_bytes)
        write(os.path.join(path, "rkg.s.history"), history)
        return path

    @staticmethod
    def last_time(path):
        """The time of the last line of the history, as a datetime."""
        with open(os.path.join(path, "rkg.s.history"), encoding="utf-8") as f:
            last = json.loads(f.read().splitlines()[-1])
        return datetime.datetime.strptime(last["time"], "%Y-%m-%dT%H:%M:%SZ").replace(
            tzinfo=datetime.timezone.utc)

    def test_no_history_no_date(self):
        path = self.game()
        with ranking.open(path) as game:
            self.assertIsNone(game.entry_date(STANDARD, 0, 1))
            game.record("Zoe", 130, "estandar", "facil")
            self.assertIsNone(game.entry_date(STANDARD, 0, 1))
        self.assertFalse(os.path.exists(os.path.join(path, "rkg.s.history")))

    def test_date_of_a_line(self):
        line = {"time": "2026-12-21T10:15:00Z", "by": "ranking", "change": "result",
                "table": "standard", "category": "Facil", "winner": "Zoe", "score": 130,
                "rank": 1, "new_category": False, "ranking_before": fingerprint(EXAMPLE_RANKING),
                "ranking": fingerprint(ZOE_FIRST)}
        path = self.kept(ZOE_FIRST, json.dumps(line, separators=(",", ":")).encode() + b"\n")
        with ranking.open(path) as game:
            date = game.entry_date(STANDARD, 0, 1)
            self.assertEqual(date, datetime.datetime(2026, 12, 21, 10, 15,
                                                     tzinfo=datetime.timezone.utc))
            self.assertEqual(date.utcoffset(), datetime.timedelta(0))
            for table, category, rank in ((STANDARD, 0, 2), (STANDARD, 1, 1),
                                          (NON_STANDARD, 0, 1)):
                self.assertIsNone(game.entry_date(table, category, rank), (category, rank))

    def test_record_is_dated_by_its_line(self):
        path = self.kept()
        with ranking.open(path) as game:
            self.assertIsNone(game.entry_date(STANDARD, 0, 1))
            placement = game.record("Zoe", 130, "estandar", "facil")
            written = self.last_time(path)
            self.assertEqual(game.entry_date(STANDARD, 0, placement.rank), written)
            self.assertIsNone(game.entry_date(STANDARD, 0, 2))
            game.remove_entry(STANDARD, "Facil", 2)
            self.assertEqual(game.entry_date(STANDARD, 0, 1), written)
        with ranking.open(path) as again:
            self.assertEqual(again.entry_date(STANDARD, 0, 1), written)

    def test_out_of_range(self):
        cases = [(ranking.NotFound, (STANDARD, 0, 3)), (ranking.NotFound, (STANDARD, 2, 1)),
                 (ranking.NotFound, (NON_STANDARD, 0, 0)), (ranking.BadArgument, (2, 0, 1)),
                 (ranking.BadArgument, (STANDARD, 0, 2**32 + 1))]
        with ranking.open(self.kept()) as game:
            for error, where in cases:
                with self.subTest(where=where):
                    with self.assertRaises(error):
                        game.entry_date(*where)


class ExampleTest(GameDirTest):
    SCRIPT = os.path.join(SOURCE, "examples", "python", "record_and_show.py")

    def run_example(self, path, *result):
        return subprocess.run([sys.executable, self.SCRIPT, path, *result], encoding="utf-8",
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def test_records_and_shows(self):
        path = self.game()
        done = self.run_example(path, "Zoe", "130", "estandar", "facil")
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertEqual(done.stdout, "Facil\n 1. Zoe                  130\n"
                         " 2. Luis                 120\n 3. Ana                  95\n"
                         "Zoe is number 1\n")
        self.assertEqual(read(os.path.join(path, "rkg.s")),
                         b"NUMCATESTR=2&REST0=Facil$Zoe~130$Luis~120$Ana~95&REST1=Nivel 1$Eva~300"
                         b"&NUMCATDESR=1&RDES0=Dificil$Eva~-5&ZZ=dfg")

    def test_refused_ranking(self):
        path = self.game(ranking_bytes=b"NUMCATESTR=1&REST0=Facil")
        done = self.run_example(path, "Zoe", "130", "estandar", "facil")
        self.assertEqual(done.returncode, 1)
        refused = re.escape(ranking.status_text(ranking.Status.REFUSED))
        self.assertRegex(done.stderr, rf"^rkg\.s:\d+: .* \({refused}\)\n"
                         r"the result waits in rkg\.s\.pending")
        self.assertTrue(os.path.exists(os.path.join(path, "rkg.s.pending")))


if __name__ == "__main__":
    unittest.main()
