#!/usr/bin/env python3
"""The page of show --html in a real browser: headless Chromium.

    browser_check.py GAME_DIR... -- COMMAND...

COMMAND is ranking-tool. For each game directory and each language the page
is made (SOURCE_DATE_EPOCH fixed, so it is the same every time) and shown at
1000 and at 390 CSS pixels wide, as a desktop and as a phone. For each: a
screenshot of the whole page (PNG, in the work directory; its size printed),
no horizontal scroll, the categories side by side on the desktop and one
below the other on the phone, first place marked, and no script run.

The browser is driven through its DevTools protocol over a pipe
(--remote-debugging-pipe), which measures the layout from outside: nothing
is evaluated in the page, so "no script ran" is a fact the debugger reports
(no Debugger.scriptParsed) rather than something a script would have to
say about itself. The width of the content is the document's scroll width
(Page.getLayoutMetrics), which exceeds the viewport exactly when the page
scrolls sideways. Control pages check the method itself: a page that is too
wide must be caught, a page with a script must show its script, and the
page's own Content-Security-Policy must stop a script put into it.
"""
import base64
import json
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

# 2026-12-21T10:15:00Z.
EPOCH = "1797848100"
WIDTHS = ((1000, False), (390, True))
LANGUAGES = ("en", "es")
REPLY_SECONDS = 60

failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message)


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    print("SKIPPED: chromium is not installed (Debian package: chromium)")
    sys.exit(77)


class Browser:
    """Chromium with its DevTools protocol on fds 3 (commands) and 4 (replies)."""

    def __init__(self, chromium, profile):
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()

        # In the child, before exec; close_fds would close 3 and 4 after it,
        # so the other descriptors are left to their close-on-exec flag.
        def pipes_at_3_and_4():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)
            os.set_inheritable(3, True)
            os.set_inheritable(4, True)

        self.process = subprocess.Popen(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
             "--no-first-run", "--no-default-browser-check", "--disable-extensions",
             "--hide-scrollbars", "--remote-debugging-pipe", "--user-data-dir=" + profile,
             "about:blank"],
            close_fds=False, preexec_fn=pipes_at_3_and_4,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.buffer = b""
        self.next_id = 0
        self.events = []

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            ready, _, _ = select.select([self.from_browser], [], [], max(left, 0))
            if not ready:
                raise RuntimeError("the browser did not answer in %d s" % REPLY_SECONDS)
            chunk = os.read(self.from_browser, 65536)
            if not chunk:
                raise RuntimeError("the browser closed its pipe")
            self.buffer += chunk
        message, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(message)

    def call(self, method, params=None, session=None):
        self.next_id += 1
        command = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            command["sessionId"] = session
        os.write(self.to_browser, json.dumps(command).encode() + b"\0")
        deadline = time.monotonic() + REPLY_SECONDS
        while True:
            message = self._message(deadline)
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message["result"]
            self.events.append(message)

    def wait_event(self, method, session):
        deadline = time.monotonic() + REPLY_SECONDS
        while True:
            for event in self.events:
                if event.get("method") == method and event.get("sessionId") == session:
                    return
            self.events.append(self._message(deadline))

    def events_of(self, method, session):
        return [e for e in self.events if e.get("method") == method
                and e.get("sessionId") == session]

    def close(self):
        try:
            self.call("Browser.close")
        except RuntimeError:
            pass
        try:
            self.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.to_browser)
        os.close(self.from_browser)


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


class Rendering:
    """One page shown at one width: what the browser measured."""

    def __init__(self, browser, path, width, mobile, screenshot=None):
        self.width = width
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        session = browser.call("Target.attachToTarget",
                               {"targetId": target, "flatten": True})["sessionId"]
        browser.call("Page.enable", session=session)
        browser.call("Debugger.enable", session=session)
        browser.call("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": 800, "deviceScaleFactor": 1, "mobile": mobile},
                     session=session)
        browser.call("Page.navigate", {"url": "file://" + path}, session=session)
        browser.wait_event("Page.loadEventFired", session)
        metrics = browser.call("Page.getLayoutMetrics", session=session)
        self.content = metrics["cssContentSize"]
        self.viewport = metrics["cssLayoutViewport"]
        self.scripts = len(browser.events_of("Debugger.scriptParsed", session))
        root = browser.call("DOM.getDocument", session=session)["root"]["nodeId"]

        def boxes(selector):
            nodes = browser.call("DOM.querySelectorAll", {"nodeId": root, "selector": selector},
                                 session=session)["nodeIds"]
            return [browser.call("DOM.getBoxModel", {"nodeId": node},
                                 session=session)["model"]["border"] for node in nodes]

        # Each table's categories: their left edges and tops.
        self.tables = [[(round(b[0]), round(b[1])) for b in boxes(
            "section:nth-of-type(%d) .category" % n)] for n in (1, 2)]
        self.first_rows = boxes("tr.first .mark")
        self.png = None
        if screenshot:
            shot = browser.call("Page.captureScreenshot", {
                "format": "png", "captureBeyondViewport": True,
                "clip": {"x": 0, "y": 0, "width": width,
                         "height": max(self.content["height"], 1), "scale": 1}},
                session=session)
            self.png = base64.b64decode(shot["data"])
            with open(screenshot, "wb") as f:
                f.write(self.png)
        browser.call("Target.closeTarget", {"targetId": target})

    # On a phone the browser widens the layout to what overflows and zooms
    # out, so the content is measured against the screen's width itself.
    def scrolls_sideways(self):
        return self.content["width"] > self.width


def make_page(command, game, language, work):
    result = subprocess.run(command + ["--lang", language, "show", "--html"], cwd=game,
                            stdin=subprocess.DEVNULL, capture_output=True,
                            env=dict(os.environ, SOURCE_DATE_EPOCH=EPOCH))
    if result.returncode != 0:
        fail("%s: show --html exit %d: %r" % (game, result.returncode, result.stderr[:300]))
        return None
    page = result.stdout
    if b"<script" in page.lower():
        fail("%s: the page holds a <script>" % game)
    if b"Content-Security-Policy" not in page:
        fail("%s: the page has no Content-Security-Policy" % game)
    return page


def check_page(browser, path, label, screenshot_base, categories):
    for width, mobile in WIDTHS:
        shot = "%s-%d.png" % (screenshot_base, width)
        r = Rendering(browser, path, width, mobile, shot)
        where = "%s at %d px" % (label, width)
        if r.viewport["clientWidth"] != width:
            fail("%s: the layout is %s px wide (no viewport for a phone?)"
                 % (where, r.viewport["clientWidth"]))
        if r.scrolls_sideways():
            fail("%s: scrolls sideways, content %s px wide" % (where, r.content["width"]))
        if r.scripts:
            fail("%s: %d script(s) ran" % (where, r.scripts))
        if not r.first_rows or any(b[5] - b[1] <= 0 for b in r.first_rows):
            fail("%s: no visible mark of first place" % where)
        columns = len({x for x, _ in r.tables[0]})
        if len(r.tables[0]) != categories:
            fail("%s: %d categories shown, expected %d" % (where, len(r.tables[0]), categories))
        elif width == 1000 and categories > 1 and columns < 2:
            fail("%s: the categories stand in one column" % where)
        elif width == 390 and columns != 1:
            fail("%s: the categories stand in %d columns on a phone" % (where, columns))
        size = png_size(r.png or b"")
        if size is None:
            fail("%s: the screenshot is no PNG" % where)
            continue
        if size[0] != width:
            fail("%s: the screenshot is %d px wide" % (where, size[0]))
        print("%s: %s, %d bytes, %dx%d px, %d column(s) of categories"
              % (where, os.path.basename(shot), len(r.png), size[0], size[1], columns))


def check_method(browser, work, page):
    """The measures themselves: each must see the fault it is there to see."""
    controls = {
        "wide": b"<!DOCTYPE html><meta name=viewport content='width=device-width'>"
                b"<div style='width:600px'>x</div>",
        "script": b"<!DOCTYPE html><p>x</p><script>document.title = 'ran';</script>",
        "blocked": page.replace(b"</head>", b"<script>document.title = 'ran';</script></head>"),
    }
    paths = {}
    for name, content in controls.items():
        paths[name] = os.path.join(work, "control-%s.html" % name)
        with open(paths[name], "wb") as f:
            f.write(content)
    if not Rendering(browser, paths["wide"], 390, True).scrolls_sideways():
        fail("method: a page 600 px wide is not seen to scroll at 390 px")
    if Rendering(browser, paths["script"], 390, True).scripts == 0:
        fail("method: a page's script is not seen to run")
    if Rendering(browser, paths["blocked"], 390, True).scripts != 0:
        fail("method: the page's Content-Security-Policy lets a script run")


def main():
    split = sys.argv.index("--")
    games, command = sys.argv[1:split], sys.argv[split + 1:]
    chromium = find_chromium()
    work = os.environ.get("PAGE_WORK_DIR")
    if work:
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(work)
    else:
        work = tempfile.mkdtemp(prefix="page-browser-")
    print("work directory: " + work)
    browser = Browser(chromium, os.path.join(work, "profile"))
    try:
        first_page = None
        for game in games:
            # The folder's name is the page's default title.
            name = os.path.basename(os.path.normpath(game))
            copy = os.path.join(work, "games", name)
            shutil.copytree(game, copy)
            categories = open(os.path.join(copy, "rkg.s"), "rb").read().split(b"&")[0]
            count = int(categories.split(b"=")[1])
            for language in LANGUAGES:
                page = make_page(command, copy, language, work)
                if page is None:
                    continue
                first_page = first_page or page
                path = os.path.join(work, "%s-%s.html" % (name, language))
                with open(path, "wb") as f:
                    f.write(page)
                check_page(browser, path, "%s (%s)" % (name, language),
                           os.path.join(work, "%s-%s" % (name, language)), count)
        if first_page:
            check_method(browser, work, first_page)
    except RuntimeError as error:
        fail(str(error))
    finally:
        browser.close()
    print("browser check: %s" % ("%d failed" % len(failures) if failures else "passed"))
    return 1 if failures else 0


sys.exit(main())
