#!/usr/bin/env python3
"""show --html and show --csv of names that a page or a CSV file must escape.

    export_check.py COMMAND...

COMMAND is ranking-tool, with its emulator in front when there is one. The
page is read with an HTML parser: every name must come back as its text, no
name may open a tag, and the page may load nothing from outside. The CSV is
read with a CSV reader and must end its rows in CR LF; import must read it
back, and the same rows as a spreadsheet saves them (LF, a byte order mark,
";" between fields), and give back a ranking of names a spreadsheet would
take for formulas byte for byte.
"""
import csv
import html.parser
import io
import os
import subprocess
import sys
import tempfile

# Category, players; bytes as rkg.s holds them, and the text the tool shows.
RANKING = (b"NUMCATESTR=2&REST0=<b>Tom & \"Jerry\"</b>$<script>alert(1)</script>~30"
           b"$O'Brien, Jr.~20$Jos\xe9 \x93q\x94~10&REST1=Ni\xc3\xb1os$Line\nbreak~5&"
           b"NUMCATDESR=1&RDES0=&amp;$a&lt;b~-1&ZZ=dfg")
TABLES = [
    ("standard", '<b>Tom & "Jerry"</b>',
     [("<script>alert(1)</script>", "30"), ("O'Brien, Jr.", "20"), ("José “q”", "10")]),
    ("standard", "Niños", [("Line\nbreak", "5")]),
    ("non-standard", "&amp;", [("a&lt;b", "-1")]),
]
# UTF-8 names that show --csv guards with a "'" and import takes it off again.
FORMULAS = (b"NUMCATESTR=2&REST0==1+2$'@x~3$-3~2$''+y~1&REST1=@cat$\tTab~0&"
            b"NUMCATDESR=0&ZZ=dfg")
ALLOWED_TAGS = {"html", "head", "meta", "title", "style", "body", "header", "h1", "h2", "h3",
                "section", "div", "p", "time", "table", "thead", "tbody", "tr", "th", "td", "span"}

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack = []
        self.headings = []  # h3 texts
        self.cells = []  # td texts, row by row
        self.text = None
        self.meta = []
        self.tags = set()

    def handle_starttag(self, tag, attrs):
        self.tags.add(tag)
        for name, value in attrs:
            if name in ("src", "href") or name.startswith("on"):
                fail("the page has an attribute %s=%r" % (name, value))
        if tag == "meta":
            self.meta.append(dict(attrs))
        if tag == "tr":
            self.cells.append([])
        if tag in ("h3", "td"):
            self.text = ""
        if tag not in ("meta",):
            self.stack.append(tag)

    def handle_endtag(self, tag):
        if not self.stack or self.stack[-1] != tag:
            fail("</%s> closes <%s>" % (tag, self.stack[-1] if self.stack else ""))
            return
        self.stack.pop()
        if tag == "h3":
            self.headings.append(self.text)
        if tag == "td":
            self.cells[-1].append(self.text)
        if tag in ("h3", "td"):
            self.text = None

    def handle_data(self, data):
        if self.text is not None:
            self.text += data


def run(command, game, *arguments):
    result = subprocess.run(command + list(arguments), cwd=game, stdin=subprocess.DEVNULL,
                            capture_output=True)
    if result.returncode != 0:
        fail("%s: exit %d, %r" % (" ".join(arguments), result.returncode, result.stderr[:300]))
    return result.stdout


def check_html(page_bytes):
    page = Page()
    page.feed(page_bytes.decode("utf-8"))
    page.close()
    if page.stack:
        fail("tags left open: %s" % page.stack)
    if not page.tags <= ALLOWED_TAGS:
        fail("tags a name must not make: %s" % (page.tags - ALLOWED_TAGS))
    if not any(m.get("charset", "").lower() == "utf-8" for m in page.meta):
        fail("no <meta charset=utf-8>")
    if not any(m.get("name") == "viewport" and "width=device-width" in m.get("content", "")
               for m in page.meta):
        fail("no viewport for a phone's screen")
    headings = [heading for _, heading, _ in TABLES]
    if page.headings != headings:
        fail("categories %r, expected %r" % (page.headings, headings))
    if not any(m.get("http-equiv") == "Content-Security-Policy"
               and "default-src 'none'" in m.get("content", "") for m in page.meta):
        fail("no Content-Security-Policy that forbids loading and running anything")
    # A line feed is shown as \u000A: it must not break the table's line.
    # First place has its star; no score of the fixture ties.
    rows = [["★ 1" if j == 0 else str(j + 1), player.replace("\n", "\\u000A"), score]
            for _, _, entries in TABLES for j, (player, score) in enumerate(entries)]
    got = [row for row in page.cells if row]
    if got != rows:
        fail("rows %r, expected %r" % (got, rows))


def check_csv(csv_bytes):
    if b"\r\n" not in csv_bytes or csv_bytes.replace(b"\r\n", b"").count(b"\r") != 0:
        fail("rows do not end in CR LF")
    rows = list(csv.reader(io.StringIO(csv_bytes.decode("utf-8"), newline="")))
    expected = [["table", "category", "rank", "player", "score"]]
    # A line feed is written \u000A there too: no cell breaks a row.
    for table, category, entries in TABLES:
        for j, (player, score) in enumerate(entries):
            expected.append([table, category, str(j + 1), player.replace("\n", "\\u000A"), score])
    if rows != expected:
        fail("CSV rows %r, expected %r" % (rows, expected))


def write_ranking(game, ranking):
    with open(os.path.join(game, "rkg.s"), "wb") as f:
        f.write(ranking)


def imported(command, document):
    """The rkg.s that import makes of `document` (bytes) in a new game directory."""
    with tempfile.TemporaryDirectory() as game:
        write_ranking(game, b"NUMCATESTR=0&NUMCATDESR=0&ZZ=dfg")
        with open(os.path.join(game, "sheet.csv"), "wb") as f:
            f.write(document)
        run(command, game, "import", "sheet.csv")
        with open(os.path.join(game, "rkg.s"), "rb") as f:
            return f.read()


def as_spreadsheet_saves(csv_bytes, delimiter):
    rows = list(csv.reader(io.StringIO(csv_bytes.decode("utf-8"), newline="")))
    out = io.StringIO(newline="")
    csv.writer(out, delimiter=delimiter, lineterminator="\n").writerows(rows)
    return b"\xef\xbb\xbf" + out.getvalue().encode("utf-8")


def check_csv_import(command, csv_bytes):
    # Names that are no UTF-8 come back as their text, not their bytes: the
    # CSV holds no bytes.
    with tempfile.TemporaryDirectory() as game:
        write_ranking(game, imported(command, csv_bytes))
        again = run(command, game, "show", "--csv")
    if again != csv_bytes:
        fail("import of show --csv gave %r, expected %r" % (again, csv_bytes))
    for delimiter in (",", ";"):
        if imported(command, as_spreadsheet_saves(csv_bytes, delimiter)) != \
                imported(command, csv_bytes):
            fail("import of the CSV saved with %r, LF and a byte order mark differs" % delimiter)


def main():
    command = sys.argv[1:]
    with tempfile.TemporaryDirectory() as game:
        write_ranking(game, RANKING)
        check_html(run(command, game, "show", "--html"))
        csv_bytes = run(command, game, "show", "--csv")
        check_csv(csv_bytes)
        check_csv_import(command, csv_bytes)
        write_ranking(game, FORMULAS)
        back = imported(command, run(command, game, "show", "--csv"))
        if back != FORMULAS:
            fail("names guarded against formulas came back as %r" % back)
    print("export check: %s" % ("%d failed" % len(failures) if failures else "passed"))
    return 1 if failures else 0


sys.exit(main())
