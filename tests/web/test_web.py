"""docweb's pages in headless Chromium: the canvas after keys pressed in the
browser must equal docshot's picture of the same document after the same
keys, for both versions on every adapter, from a local server and as the
single file from file://; F9's downloadable copy must equal the file docshot's
save leaves; and docweb refuses what is no document without writing.

Each test has its own folder, server port and Chromium profile, so ctest
runs them side by side.
"""

import base64
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import harness as h  # noqa: E402  (PNG reading and picture comparison)
from fixtures import docformat  # noqa: E402  (the layout of document files)
from fixtures import documents  # noqa: E402  (the test document)
from fixtures import stubs  # noqa: E402  (small documents made from the stubs)
from browser import Browser, Server  # noqa: E402

ADAPTERS = ("cga", "ega", "vga", "herc")

# Keys pressed in turn; the canvas is compared with docshot after each group.
# Paging and scrolling, colours, the help overlay and the key that closes
# it, F2's failure box and the key that closes it (and is discarded: the
# page has no command interpreter, docshot's PC has one), the end of the text.
STEPS = (
    ("PgDn", "PgDn", "Down"),
    ("F7", "F8", "F8"),
    ("F1",),
    ("Up",),
    ("F2",),
    ("Up", "Home"),
    ("End", "Up", "Up"),
)
STEPS_130 = (("F5", "F5", "F6"),)  # the Hercules picture shifted

# The test document's first line, which the title shows after its name.
FIRST_LINE = "测试文档 Test document: 中文与 English 混排。"

SETTLED = ("window.docweb && docweb.idle && !docweb.textPending && docweb.keysTaken === %d"
           " && docweb.runs === %d")


def tool(name: str) -> str:
    return documents.tool(name)


class PageCase(unittest.TestCase):
    """A folder with both versions' document and its pages, per test."""

    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="web-"))
        self.addCleanup(shutil.rmtree, self.folder, True)

    def document(self, version: int) -> Path:
        return documents.make_document(version, self.folder / ("DOC%d.EXE" % version))

    def site(self, doc: Path) -> Path:
        out = self.folder / (doc.stem + "-site")
        documents.run_tool(tool("docweb"), str(doc), "-o", str(out))
        return out

    def single_file(self, doc: Path) -> Path:
        out = self.folder / (doc.stem + ".html")
        documents.run_tool(tool("docweb"), "--single-file", str(doc), "-o", str(out))
        return out

    def docshot(self, doc: Path, adapter: str, keys, saved_copy=None) -> h.Image:
        """docshot's picture after `keys` (it runs on a copy of `doc`)."""
        png = self.folder / "shot.png"
        args = [tool("docshot"), "--adapter", adapter]
        if keys:
            args += ["--keys", ",".join(keys)]
        if saved_copy:
            args += ["--saved-copy", str(saved_copy)]
        documents.run_tool(*args, str(doc), "-o", str(png))
        return h.read_png(png)

    def saved_by_docshot(self, doc: Path, keys) -> bytes:
        copy = self.folder / "docshot-saved.bin"
        self.docshot(doc, "vga", keys, saved_copy=copy)
        return copy.read_bytes()

    def canvas(self, browser: Browser) -> h.Image:
        width, height, rgb = browser.canvas_rgb()
        row = 3 * width
        return h.Image(width, height, [rgb[y * row:(y + 1) * row] for y in range(height)])

    def wait_settled(self, browser: Browser, keys: int, runs: int = 1):
        browser.wait_for(SETTLED % (keys, runs),
                         what="the viewer waiting after %d keys in run %d" % (keys, runs))

    def assert_shows(self, browser: Browser, doc: Path, adapter: str, keys):
        expected = self.docshot(doc, adapter, keys)
        diff = self.folder / ("%s-%s-%d.png" % (doc.stem, adapter, len(keys)))
        got = self.canvas(browser)
        h.write_png(diff, got)
        comparison = h.compare_images(diff, expected, palette=None)
        self.assertTrue(bool(comparison), "%s on %s after %s: %s" % (
            doc.name, adapter, ",".join(keys) or "no key", comparison.message))

    def assert_shell_box(self, browser: Browser):
        """F2 on the page: the viewer's failure box on the screen the mode
        entry cleared, nothing drawn outside the box's band."""
        got = self.canvas(browser)
        inked = [(x, y) for y, row in enumerate(got.rows) for x in range(got.width)
                 if row[3 * x:3 * x + 3] != b"\0\0\0"]
        self.assertTrue(inked, "no box after F2")
        top = min(y for _, y in inked)
        self.assertTrue(all(8 * 24 <= x < 8 * 55 and top <= y <= top + 30 for x, y in inked),
                        "something besides the box after F2")

    def read_through(self, browser: Browser, doc: Path, adapter: str, steps):
        """Presses every step's keys and compares after each step; after F2
        the box is checked, and the key that closes it is not docshot's."""
        keys, pressed, boxed = [], 0, False
        self.wait_settled(browser, 0)
        self.assert_shows(browser, doc, adapter, keys)
        for step in steps:
            for key in step:
                browser.press(key)
            pressed += len(step)
            keys += step[1:] if boxed else step
            self.wait_settled(browser, pressed)
            boxed = step == ("F2",)
            if boxed:
                self.assert_shell_box(browser)
            else:
                self.assert_shows(browser, doc, adapter, keys)


class ServedPageTest(PageCase):
    """From a server on 127.0.0.1: every version on every adapter."""

    def check(self, version: int, adapter: str):
        doc = self.document(version)
        site = self.site(doc)
        steps = STEPS + (STEPS_130 if version == 130 else ())
        with Server(site) as server, Browser() as browser:
            browser.open(server.url("index.html#" + adapter))
            self.read_through(browser, doc, adapter, steps)
            self.assertEqual(browser.evaluate("document.title"), doc.name + " — " + FIRST_LINE)


for _version in (110, 130):
    for _adapter in ADAPTERS:
        setattr(ServedPageTest, "test_%d_%s" % (_version, _adapter),
                lambda self, v=_version, a=_adapter: self.check(v, a))


LINK_BYTES = """(async () => {
    const a = document.getElementById(%s);
    if (a.hidden) return null;
    const b = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
    let s = ''; for (const x of b) s += String.fromCharCode(x);
    return [a.download, btoa(s)];
  })()"""


class SingleFileTest(PageCase):
    """The single file from file://, without a server; its original to
    download is a copy made in the browser."""

    def check(self, version: int, adapter: str):
        doc = self.document(version)
        page = self.single_file(doc)
        with Browser() as browser:
            browser.open(page.as_uri() + "#" + adapter)
            self.read_through(browser, doc, adapter, STEPS[:3])
            name, data = browser.wait_for(LINK_BYTES % '"original"', what="the original's link")
            self.assertEqual((name, base64.b64decode(data)), (doc.name, doc.read_bytes()))

    def test_110_herc(self):
        self.check(110, "herc")

    def test_130_ega(self):
        self.check(130, "ega")


class PageControlsTest(PageCase):
    """What the page adds around the viewer: F9's copy, the adapter choice,
    reading again after Esc, the touch keys and the F2 note."""

    def test_saved_copy_adapter_choice_and_restart(self):
        doc = self.document(130)
        site = self.site(doc)
        keys = ["F7", "F8", "F9", "Y"]
        with Server(site) as server, Browser() as browser:
            browser.open(server.url("index.html"))
            self.wait_settled(browser, 0)
            for key in keys:
                browser.press(key)
            self.wait_settled(browser, len(keys))
            self.assert_shows(browser, doc, "vga", keys)
            saved = base64.b64decode(browser.wait_for(
                """(async () => {
                     const a = document.getElementById('download');
                     if (a.hidden) return null;
                     const b = new Uint8Array(await (await fetch(a.href)).arrayBuffer());
                     let s = ''; for (const x of b) s += String.fromCharCode(x);
                     return btoa(s);
                   })()""", what="the download link"))
            self.assertEqual(saved, self.saved_by_docshot(doc, keys))
            colour_at = docformat.setting_offsets(saved)[1]
            self.assertEqual(documents.differing_offsets(doc.read_bytes(), saved),
                             [colour_at, colour_at + 1])
            self.assertEqual(browser.evaluate("document.getElementById('download').download"),
                             doc.name)
            # Beside it the original, the folder's own file.
            self.assertEqual(browser.evaluate("document.getElementById('original').href"),
                             server.url(doc.name))
            name, data = browser.wait_for(LINK_BYTES % '"original"')
            self.assertEqual((name, base64.b64decode(data)), (doc.name, doc.read_bytes()))

            # Another adapter starts the viewer again, with the saved colours.
            copy = self.folder / "saved" / doc.name
            copy.parent.mkdir()
            copy.write_bytes(saved)
            browser.evaluate("""(() => { const s = document.getElementById('adapter');
                                         s.value = 'ega'; s.dispatchEvent(new Event('change')); })()""")
            self.wait_settled(browser, len(keys), runs=2)
            self.assertTrue(browser.evaluate("location.hash === '#ega'"))
            self.assert_shows(browser, copy, "ega", [])

            # Esc ends the viewer; any key reads again from the start.
            browser.press("Esc")
            browser.wait_for("docweb.ended && !docweb.failed", what="the end after Esc")
            self.assertIn("ended", browser.evaluate("document.getElementById('note').textContent"))
            browser.press("Down")
            self.wait_settled(browser, len(keys) + 1, runs=3)
            self.assert_shows(browser, copy, "ega", [])

            # The touch key PgDn, and F2's box and note.
            browser.evaluate("document.querySelector('#touch [data-key=PageDown]').click()")
            browser.press("F2")
            self.wait_settled(browser, len(keys) + 3, runs=3)
            self.assert_shell_box(browser)
            self.assertIn("no command interpreter",
                          browser.evaluate("document.getElementById('note').textContent"))
            browser.press("Down")
            self.wait_settled(browser, len(keys) + 4, runs=3)
            self.assert_shows(browser, copy, "ega", ["PgDn", "F2"])


NOTE = "document.getElementById('note').textContent"


def screen_line(text: str) -> str:
    """A line as the viewer shows it: tabs to the next multiple of 8, cut at
    80 columns (a wide character takes two), blanks at the end dropped."""
    out, column = "", 0
    for ch in text:
        cells = 2 if unicodedata.east_asian_width(ch) in "WF" else 1
        if ch == "\t":
            ch, cells = " " * (8 - column % 8), 8 - column % 8
        if column + cells > 80:
            break
        out, column = out + ch, column + cells
    return out.rstrip()


class TextLayerTest(PageCase):
    """The screen's text over the canvas: find-in-page, the accessibility
    tree, the rows while 1.30's keys wait, the viewer's own boxes, the
    language, and a character only guessed."""

    FIND = "(getSelection().removeAllRanges(), window.find(%s))"

    def lines(self):
        return [screen_line(t) for t in documents.text_lines()]

    def test_find_rows_and_tree(self):
        for version in (110, 130):
            with self.subTest(version=version):
                doc = self.document(version)
                with Server(self.site(doc)) as server, Browser() as browser:
                    browser.open(server.url("index.html"))
                    self.wait_settled(browser, 0)
                    self.assertEqual(browser.evaluate("document.documentElement.lang"), "zh-Hans")
                    self.assertTrue(browser.evaluate(self.FIND % '"第4行：查看器"'))
                    self.assertFalse(browser.evaluate(self.FIND % '"Line 35"'))
                    rows = browser.evaluate("docweb.rows")
                    self.assertEqual(rows[:30], self.lines()[:30])
                    self.assertIn("[F1]: Help", rows[30])  # the status line
                    browser.press("PgDn")
                    self.wait_settled(browser, 1)
                    self.assertTrue(browser.evaluate(self.FIND % '"Line 35"'))
                    self.assertEqual(browser.evaluate("docweb.rows")[:30], self.lines()[30:60])
                    tree = browser.call("Accessibility.getFullAXTree")["nodes"]
                    said = "".join(n.get("name", {}).get("value", "") for n in tree
                                   if n.get("role", {}).get("value") == "StaticText")
                    self.assertIn(self.lines()[33], said)
                    browser.press("F2")
                    self.wait_settled(browser, 2)
                    box = "Could not execute COMMAND.COM" if version == 110 else "Can't execute COMMAND.COM"
                    self.assertTrue(any(box in r for r in browser.evaluate("docweb.rows")))

    def test_rows_while_keys_wait(self):
        """1.30 draws once no key waits: after five Downs typed at once the
        rows hold the page five lines on, as the screen does."""
        doc = self.document(130)
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html#ega"))
            self.wait_settled(browser, 0)
            browser.evaluate("for (let i = 0; i < 5; i++) window.dispatchEvent("
                             "new KeyboardEvent('keydown', {key: 'ArrowDown'}))")
            self.wait_settled(browser, 5)
            self.assertEqual(browser.evaluate("docweb.rows")[:22], self.lines()[5:27])
            self.assert_shows(browser, doc, "ega", ["Down"] * 5)

    def test_guessed_character_dotted(self):
        data = bytearray(self.document(130).read_bytes())
        first_glyph = docformat.image_size(bytes(data)) + docformat.FONT_BYTES + 2
        data[first_glyph + 14] ^= 0x01  # one pixel of glyph 0 changed: no exact match
        doc = self.folder / "GUESS.EXE"
        doc.write_bytes(bytes(data))
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html"))
            self.wait_settled(browser, 0)
            dotted = browser.evaluate(
                "Array.from(document.querySelectorAll('#rows .doubt')).map(e => e.textContent)")
            self.assertTrue(dotted and all(len(d) >= 1 for d in dotted), dotted)
            self.assertEqual(browser.evaluate("docweb.rows")[:30], self.lines()[:30])


class PlaceTest(PageCase):
    """The place in the address and in the browser's storage: line=N as N-1
    presses of Down, clamped as Down clamps; a reload after paging and
    colours; another adapter at the same line; an arrow on the adapter list."""

    def test_line_in_the_address(self):
        cases = [(110, "ega", 40), (130, "ega", 40), (130, "cga", 70), (110, "vga", 1)]
        for version, adapter, line in cases:
            with self.subTest(version=version, adapter=adapter, line=line):
                doc = self.document(version)
                with Server(self.site(doc)) as server, Browser() as browser:
                    browser.open(server.url("index.html#%s&line=%d" % (adapter, line)))
                    self.wait_settled(browser, 0)
                    self.assert_shows(browser, doc, adapter, ["Down"] * (line - 1))

    def test_reload_adapter_and_arrow_on_the_list(self):
        doc = self.document(110)
        keys = ["F7", "F8", "F8", "PgDn", "PgDn"]
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html"))
            self.wait_settled(browser, 0)
            for key in keys:
                browser.press(key)
            self.wait_settled(browser, len(keys))
            self.assertEqual(browser.evaluate("location.hash"), "#vga&line=44")  # 73 lines, 30 a page
            browser.call("Page.reload")
            browser.wait_for("window.docweb && docweb.runs === 1 && docweb.idle && docweb.line === 44")
            self.assert_shows(browser, doc, "vga", keys)

            browser.evaluate("""(() => { const s = document.getElementById('adapter');
                                         s.value = 'cga'; s.dispatchEvent(new Event('change')); })()""")
            self.wait_settled(browser, 0, runs=2)
            self.assertEqual(browser.evaluate("location.hash"), "#cga&line=44")
            self.assert_shows(browser, doc, "cga", keys[:3] + ["Down"] * 43)

            browser.evaluate("document.getElementById('adapter').focus()")
            browser.press("Up")
            self.wait_settled(browser, 1, runs=2)
            self.assertEqual(browser.evaluate("document.getElementById('adapter').value"), "cga")
            self.assert_shows(browser, doc, "cga", keys[:3] + ["Down"] * 42)


class SearchAndReadingTest(PageCase):
    """Search in the whole text moves the view to each find, the found line
    at the top as Down brings it; the reading view on a phone: no sideways
    scroll, prose at 14 px or more, table lines whole; both views share the
    place."""

    FOUND = "document.getElementById('found').textContent"

    def search(self, browser, words):
        browser.evaluate("""(() => { const f = document.getElementById('find'); f.value = %s;
                                     f.dispatchEvent(new Event('input')); })()""" % json.dumps(words))

    def test_search_moves_the_view(self):
        doc = self.document(130)
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html#ega"))
            self.wait_settled(browser, 0)
            self.search(browser, "行：查看器")  # lines 4, 7, ..., 70
            self.assertEqual(browser.evaluate(self.FOUND), "23 found")
            for button, line, n in (("next", 4, 1), ("next", 7, 2), ("previous", 4, 1),
                                    ("previous", 70, 23)):
                browser.evaluate("document.getElementById('find-%s').click()" % button)
                browser.wait_for("docweb.idle && docweb.line === %d" % min(line, 52),
                                 what="the view at line %d" % line)
                self.assertEqual(browser.evaluate(self.FOUND), "%d of 23" % n)
                self.assert_shows(browser, doc, "ega", ["Down"] * (line - 1))
            self.search(browser, "LINE 35")
            browser.evaluate("document.getElementById('find-next').click()")
            browser.wait_for("docweb.idle && !docweb.textPending && docweb.line === 35")
            self.assertEqual(browser.evaluate("docweb.rows")[0], screen_line(documents.text_lines()[34]))
            self.assertEqual(browser.evaluate("getSelection().toString()"), "Line 35")  # marked

    def test_reading_view_on_a_phone(self):
        doc = self.document(110)
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.call("Emulation.setDeviceMetricsOverride", width=390, height=844,
                         deviceScaleFactor=3, mobile=True)
            browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            browser.open(server.url("index.html"))
            self.wait_settled(browser, 0)
            self.assertTrue(browser.evaluate("!document.getElementById('offer').hidden"))
            browser.open(server.url("index.html#text&line=20"))
            browser.wait_for("window.docweb && docweb.reading && docweb.line === 20",
                             what="the reading view at line 20")
            facts = browser.evaluate("""(() => {
                const page = document.scrollingElement, fixed = [], prose = [];
                for (const p of document.querySelectorAll('#reader p')) {
                  const size = parseFloat(getComputedStyle(p).fontSize);
                  if (p.classList.contains('fixed')) fixed.push(p.scrollWidth <= p.clientWidth);
                  else if (p.textContent) prose.push(size);
                }
                return {wide: page.scrollWidth, width: page.clientWidth, fixed, prose,
                        top: document.querySelector('#reader [data-line="20"]').getBoundingClientRect().top};
              })()""")
            self.assertLessEqual(facts["wide"], facts["width"])
            self.assertTrue(facts["fixed"] and all(facts["fixed"]), facts["fixed"])
            self.assertTrue(facts["prose"] and min(facts["prose"]) >= 14, facts["prose"])
            self.assertLess(abs(facts["top"]), 2)
            browser.call("Input.dispatchMouseEvent", type="mouseWheel", x=200, y=400,
                         deltaX=0, deltaY=100)  # scrolls the text, presses no key
            browser.wait_for("scrollY > 0 && docweb.line > 20 && docweb.keysTaken === 0",
                             what="the wheel's scroll")
            browser.evaluate("window.scrollBy(0, document.querySelector('#reader [data-line=\"25\"]')"
                             ".getBoundingClientRect().top)")
            browser.wait_for("docweb.line === 25 && location.hash === '#text&line=25'")
            browser.evaluate("document.getElementById('view').click()")  # the DOS view, same line
            browser.wait_for("!docweb.reading && docweb.idle && docweb.line === 25")
            self.assertEqual(browser.evaluate("location.hash"), "#vga&line=25")
            self.assert_shows(browser, doc, "vga", ["Down"] * 24)


class ControlsTest(PageCase):
    """The viewer's keys on the screen (per version, Y and N with the save
    prompt), Space, the wheel, swipes and pinches, whole pixels."""

    BAR = "Array.from(document.querySelectorAll('#touch button')).filter(b => !b.hidden).map(b => b.dataset.key)"

    def click_key(self, browser, key):
        browser.evaluate("document.querySelector('#touch [data-key=%s]').click()" % key)

    def touch(self, browser, kind, points):
        browser.call("Input.dispatchTouchEvent", type=kind,
                     touchPoints=[dict(x=x, y=y, id=i) for i, (x, y) in enumerate(points)])

    def test_keys_of_each_version(self):
        common = ["Home", "PageUp", "ArrowUp", "ArrowDown", "PageDown", "End", "F1", "F2"]
        for version, keys in ((110, common + ["F7", "F8", "Escape"]),
                              (130, common + ["F5", "F6", "F7", "F8", "F9", "Escape"])):
            with self.subTest(version=version):
                doc = self.document(version)
                with Server(self.site(doc)) as server, Browser() as browser:
                    browser.open(server.url("index.html#herc"))
                    self.wait_settled(browser, 0)
                    self.assertEqual(browser.evaluate(self.BAR), keys)
                    if version == 130:
                        self.click_key(browser, "F5")
                        self.click_key(browser, "F9")
                        self.wait_settled(browser, 2)
                        self.assertEqual(browser.evaluate(self.BAR), keys[:-1] + ["Y", "N", "Escape"])
                        self.click_key(browser, "N")
                        self.wait_settled(browser, 3)
                        self.assertEqual(browser.evaluate(self.BAR), keys)
                        self.assert_shows(browser, doc, "herc", ["F5", "F9", "N"])
                    self.click_key(browser, "Escape")
                    browser.wait_for("docweb.ended && !docweb.failed", what="the end after Esc")

    def test_space_wheel_swipe_and_pinch(self):
        doc = self.document(130)
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html#ega"))
            self.wait_settled(browser, 0)
            browser.call("Input.dispatchKeyEvent", type="keyDown", key=" ", code="Space",
                         windowsVirtualKeyCode=32, text=" ")
            browser.call("Input.dispatchKeyEvent", type="keyUp", key=" ", code="Space",
                         windowsVirtualKeyCode=32)
            browser.call("Input.dispatchMouseEvent", type="mouseWheel", x=500, y=300,
                         deltaX=0, deltaY=120)  # three lines
            self.wait_settled(browser, 4)
            self.assert_shows(browser, doc, "ega", ["PgDn", "Down", "Down", "Down"])

            browser.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=2)
            box = browser.evaluate("(() => { const r = document.getElementById('screen')"
                                   ".getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()")
            x, y = box
            self.touch(browser, "touchStart", [(x, y + 100)])  # one finger up: the next page
            self.touch(browser, "touchMove", [(x, y)])
            self.touch(browser, "touchEnd", [])
            self.wait_settled(browser, 5)
            self.touch(browser, "touchStart", [(x, y - 20), (x, y + 20)])  # a pinch: no key
            self.touch(browser, "touchMove", [(x, y - 120), (x, y + 120)])
            self.touch(browser, "touchEnd", [])
            browser.evaluate("new Promise(r => setTimeout(r, 300))")
            self.wait_settled(browser, 5)
            self.assert_shows(browser, doc, "ega", ["PgDn", "Down", "Down", "Down", "PgDn"])

    def test_whole_pixels(self):
        doc = self.document(110)
        with Server(self.site(doc)) as server, Browser() as browser:
            browser.open(server.url("index.html#ega"))
            self.wait_settled(browser, 0)
            browser.evaluate("document.getElementById('whole').click()")
            width, height, dpr = browser.evaluate("""(() => { const r = document.getElementById('screen')
                .getBoundingClientRect(); return [r.width, r.height, devicePixelRatio]; })()""")
            self.assertEqual((width * dpr) % 640, 0)
            self.assertEqual((height * dpr) % 350, 0)
            self.assertGreaterEqual(width * dpr, 640)


class PageEdgesTest(PageCase):
    """A document name with the characters HTML, JSON and URLs treat
    specially; the folder's page opened from disk, where it cannot fetch; a
    document gone from the server; one the viewer ends on; what the page
    asks for and what its policy lets in; the loading's progress."""

    def test_odd_name(self):
        doc = self.document(130)
        odd = doc.with_name('Notes & <b> "1" %41.exe')
        doc.rename(odd)
        with Server(self.site(odd)) as server, Browser() as browser:
            browser.open(server.url("index.html#cga"))
            self.wait_settled(browser, 0)
            self.assertEqual(browser.evaluate("document.title"), odd.name + " — " + FIRST_LINE)
            self.assert_shows(browser, odd, "cga", [])

    def test_folder_page_from_disk_says_why(self):
        site = self.site(self.document(110))
        with Browser() as browser:
            browser.open((site / "index.html").as_uri())
            browser.wait_for("window.docweb && docweb.failed", what="the failed load")
            self.assertIn("--single-file",
                          browser.evaluate("document.getElementById('note').textContent"))

    def test_missing_document_stays_said_until_tried_again(self):
        doc = self.document(130)
        site = self.site(doc)
        kept = self.folder / "kept.exe"
        (site / doc.name).rename(kept)
        with Server(site) as server, Browser() as browser:
            browser.open(server.url("index.html"))
            browser.wait_for("window.docweb && docweb.loadFailed", what="the failed load")
            said = browser.evaluate(NOTE)
            self.assertIn("cannot load %s (404)" % doc.name, said)
            for key in ("Down", "PgDn", "Esc", "F1"):
                browser.press(key)
            browser.evaluate("new Promise(r => setTimeout(r, 200))")
            self.assertEqual(browser.evaluate(NOTE), said)
            self.assertTrue(browser.evaluate("!document.getElementById('again').hidden"))
            kept.rename(site / doc.name)
            browser.evaluate("document.getElementById('again').click()")
            self.wait_settled(browser, 0)
            self.assert_shows(browser, doc, "vga", [])

    def test_viewer_ending_with_its_message(self):
        """A document replaced on the server by one without text: the page
        shows what the viewer said, as DOS's screen would, and starts again."""
        doc = self.document(130)
        site = self.site(doc)
        (site / doc.name).write_bytes(stubs.document(130, b""))
        with Server(site) as server, Browser() as browser:
            browser.open(server.url("index.html#ega"))
            browser.wait_for("window.docweb && docweb.ended", what="the viewer's end")
            screen = browser.evaluate("document.getElementById('dos-text').textContent")
            self.assertIn("There are no data(s) in C:\\%s" % doc.name.upper(), screen)
            self.assertTrue(screen.startswith("C:\\>DOC130 /E\n"), screen)
            self.assertTrue(browser.evaluate("document.getElementById('frame').hidden"))
            doc_bytes = doc.read_bytes()
            (site / doc.name).write_bytes(doc_bytes)  # the page keeps what it loaded
            browser.evaluate("document.getElementById('restart').click()")
            browser.wait_for("docweb.runs === 2 && docweb.ended")
            self.assertIn("There are no data(s)",
                          browser.evaluate("document.getElementById('dos-text').textContent"))

    def test_only_own_files_under_a_policy(self):
        doc = self.document(110)
        site = self.site(doc)
        with Server(site) as server, Browser() as browser:
            browser.call("Network.enable")
            browser.call("Log.enable")
            browser.open(server.url("index.html"))
            self.wait_settled(browser, 0)
            for key in ("F1", "Down"):  # the help box: drawn, nothing fetched
                browser.press(key)
            self.wait_settled(browser, 2)
            policy = browser.evaluate("""document.querySelector(
                'meta[http-equiv=Content-Security-Policy]').content""")
            self.assertIn("default-src 'none'", policy)
            self.assertNotIn("unsafe-inline", policy)
            self.assertTrue(browser.evaluate(
                "document.querySelector('link[rel=icon]').href.startsWith('data:image/svg+xml')"))
            own = {server.url(n) for n in ("index.html", "viewer110.js", "viewer110.wasm", doc.name)}
            asked = [u for u in browser.requests() if not u.startswith("data:")]
            self.assertEqual(set(asked), own, asked)
            self.assertEqual([t for t in browser.log_texts() if "Content Security Policy" in t], [])

    def test_progress_in_bytes(self):
        doc = self.document(130)
        site = self.site(doc)
        with Server(site) as server, Browser() as browser:
            browser.call("Network.enable")
            browser.call("Network.emulateNetworkConditions", offline=False, latency=0,
                         downloadThroughput=100000, uploadThroughput=100000)  # bytes a second
            browser.open(server.url("index.html"))
            said = browser.wait_for("""(() => { const t = %s;
                                        return /module [0-9.]+ KB of [0-9.]+ KB/.test(t) &&
                                               /document [0-9.]+ KB/.test(t) && t; })()""" % NOTE,
                                    what="the bytes loaded")
            self.assertIn("Loading", said)
            self.wait_settled(browser, 0)


class DocwebToolTest(PageCase):
    """docweb's own checks: nothing is written for what it refuses."""

    def run_docweb(self, *args):
        return subprocess.run([tool("docweb"), *args], capture_output=True, text=True,
                              timeout=60)

    def test_refusals(self):
        doc = self.document(130)
        not_mz = self.folder / "TEXT.EXE"
        not_mz.write_bytes(b"hello, this is no executable\n")
        stub = Path(h.build_dir()) / "dos" / "viewstub130.exe"
        # What the viewer itself ends on before a page, and what it says.
        def cut(data):  # inside the glyphs
            return data[:docformat.image_size(data) + docformat.FONT_BYTES + 1000]
        ends = {
            "CUT110.EXE": cut(self.document(110).read_bytes()),
            "CUT130.EXE": cut(doc.read_bytes()),
            "EMPTY.EXE": stubs.document(130, b""),
            "HUGE.EXE": stubs.document(130, docformat.text_of(130, [b"x" * 99] * 6500)),
        }
        for name, data in ends.items():
            (self.folder / name).write_bytes(data)
        cases = [  # arguments, exit code, what the message says
            ((str(self.folder / "CUT110.EXE"), "-o", str(self.folder / "g")), 1,
             'but the file holds 33 and a part behind it'),
            ((str(self.folder / "CUT110.EXE"), "-o", str(self.folder / "g")), 1,
             'its viewer ends without showing a page, saying "Runtime error 100"'),
            ((str(self.folder / "CUT130.EXE"), "-o", str(self.folder / "h")), 1,
             'saying "There are no data(s) in C:\\CUT130.EXE"'),
            (("--single-file", str(self.folder / "EMPTY.EXE"), "-o", str(self.folder / "i.html")),
             1, 'saying "There are no data(s) in C:\\EMPTY.EXE"'),
            ((str(self.folder / "HUGE.EXE"), "-o", str(self.folder / "j")), 1,
             'saying "Not enough memory !!"'),
            ((str(not_mz), "-o", str(self.folder / "a")), 1, "no MZ header"),
            ((str(stub), "-o", str(self.folder / "b")), 1, "nothing follows the stub"),
            ((str(doc), "-o", str(self.folder / "no" / "such" / "c")), 1, "does not exist"),
            (("--single-file", str(doc), "-o", str(self.folder)), 1, "is a folder"),
            ((str(self.folder / "missing.exe"), "-o", str(self.folder / "e")), 1, "cannot open"),
            ((str(doc),), 2, "no output folder"),
            (("--frobnicate", str(doc), "-o", str(self.folder / "d")), 2, "unknown option"),
            (("--viewer", "120", str(doc), "-o", str(self.folder / "f")), 2, "unknown viewer"),
        ]
        before = sorted(self.folder.rglob("*"))
        for args, code, message in cases:
            with self.subTest(args=args):
                done = self.run_docweb(*args)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr)
        self.assertEqual(sorted(self.folder.rglob("*")), before)

    def test_language_and_title_from_the_text(self):
        cases = [  # text, lang
            ("简体中文的说明书，这里是国家。\n", "zh-Hans"),
            ("繁體中文的說明書，這裡是國家。\n", "zh-Hant"),
            ("日本語のテキストです。ひらがな。\n", "ja"),
            ("\n  Plain English,   and a second line\nof it.\n", "en"),
        ]
        for i, (text, lang) in enumerate(cases):
            with self.subTest(lang=lang):
                source = self.folder / ("T%d.TXT" % i)
                source.write_text(text, encoding="utf-8")
                doc = self.folder / ("T%d.EXE" % i)
                documents.run_tool(tool("makedoc"), str(source), "-o", str(doc))
                page = self.folder / ("T%d.html" % i)
                documents.run_tool(tool("docweb"), "--single-file", str(doc), "-o", str(page))
                html = page.read_text(encoding="utf-8")
                self.assertIn('<html lang="%s">' % lang, html)
                first = " ".join(text.split("\n")[1 if lang == "en" else 0].split())
                self.assertIn("<title>T%d.EXE — %s</title>" % (i, first), html)

    def test_folder_and_single_file(self):
        doc = self.document(110)
        site = self.site(doc)
        self.assertEqual(sorted(p.name for p in site.iterdir()),
                         sorted([doc.name, "index.html", "viewer110.js", "viewer110.wasm"]))
        self.assertEqual((site / doc.name).read_bytes(), doc.read_bytes())
        page = self.single_file(doc).read_text()
        self.assertIn(base64.b64encode(doc.read_bytes()).decode(), page)
        self.assertNotIn('src="viewer110.js"', page)


if __name__ == "__main__":
    unittest.main()
