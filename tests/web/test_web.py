"""docweb's pages in headless Chromium: the canvas after keys pressed in the
browser must equal docshot's picture of the same document after the same
keys, for both versions on every adapter, from a local server and as the
single file from file://; F9's downloadable copy must equal the file docshot's
save leaves; and docweb refuses what is no document without writing.

Each test has its own folder, server port and Chromium profile, so ctest
runs them side by side.
"""

import base64
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import dosbox_harness as h  # noqa: E402  (PNG reading and picture comparison)
import docformat  # noqa: E402  (the layout of document files)
import documents  # noqa: E402  (the test document)
from browser import Browser, Server  # noqa: E402

ADAPTERS = ("cga", "ega", "vga", "herc")

# Keys pressed in turn; the canvas is compared with docshot after each group.
# Paging and scrolling, colours, the help overlay and the key that closes
# it, the F2 message and the key that closes it, the end of the text.
STEPS = (
    ("PgDn", "PgDn", "Down"),
    ("F7", "F8", "F8"),
    ("F1",),
    ("Up",),
    ("F2",),
    ("Home",),
    ("End", "Up", "Up"),
)
STEPS_130 = (("F5", "F5", "F6"),)  # the Hercules picture shifted

SETTLED = "window.docweb && docweb.idle && docweb.keysTaken === %d && docweb.runs === %d"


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

    def read_through(self, browser: Browser, doc: Path, adapter: str, steps):
        """Presses every step's keys and compares after each step."""
        keys = []
        self.wait_settled(browser, 0)
        self.assert_shows(browser, doc, adapter, keys)
        for step in steps:
            for key in step:
                browser.press(key)
            keys += step
            self.wait_settled(browser, len(keys))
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
            self.assertEqual(browser.evaluate("document.title"), doc.name)


for _version in (110, 130):
    for _adapter in ADAPTERS:
        setattr(ServedPageTest, "test_%d_%s" % (_version, _adapter),
                lambda self, v=_version, a=_adapter: self.check(v, a))


class SingleFileTest(PageCase):
    """The single file from file://, without a server."""

    def check(self, version: int, adapter: str):
        doc = self.document(version)
        page = self.single_file(doc)
        with Browser() as browser:
            browser.open(page.as_uri() + "#" + adapter)
            self.read_through(browser, doc, adapter, STEPS[:3])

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

            # The touch key PgDn, and F2's note.
            browser.evaluate("document.querySelector('#touch [data-key=PageDown]').click()")
            browser.press("F2")
            self.wait_settled(browser, len(keys) + 3, runs=3)
            self.assert_shows(browser, copy, "ega", ["PgDn", "F2"])
            self.assertIn("no command interpreter",
                          browser.evaluate("document.getElementById('note').textContent"))


class PageEdgesTest(PageCase):
    """A document name with the characters HTML, JSON and URLs treat
    specially; the folder's page opened from disk, where it cannot fetch."""

    def test_odd_name(self):
        doc = self.document(130)
        odd = doc.with_name('Notes & <b> "1" %41.exe')
        doc.rename(odd)
        with Server(self.site(odd)) as server, Browser() as browser:
            browser.open(server.url("index.html#cga"))
            self.wait_settled(browser, 0)
            self.assertEqual(browser.evaluate("document.title"), odd.name)
            self.assert_shows(browser, odd, "cga", [])

    def test_folder_page_from_disk_says_why(self):
        site = self.site(self.document(110))
        with Browser() as browser:
            browser.open((site / "index.html").as_uri())
            browser.wait_for("window.docweb && docweb.failed", what="the failed load")
            self.assertIn("--single-file",
                          browser.evaluate("document.getElementById('note').textContent"))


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
        cases = [  # arguments, exit code, what the message says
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
