"""A work's volumes as one site in headless Chromium: docweb given the menu
makedoc --split writes lists the volumes by the menu's entries, each
volume's page shows what docshot shows of that volume, and its links lead
to the previous and the next volume and back to the list; given the volumes
themselves it writes the same site. The page's search finds the words in
the other volumes too and leads to them."""

import json
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "e2e"))

import harness as h  # noqa: E402
from fixtures import documents  # noqa: E402
from browser import Browser, Server  # noqa: E402

SETTLED = "window.docweb && docweb.idle && docweb.keysTaken === 0 && docweb.runs === 1"
ENTRIES = "Array.from(document.querySelectorAll('#contents a')).map(a => [a.textContent, a.getAttribute('href')])"
LINK = "(document.querySelector('#volumes a[rel=%s]') || {}).href || null"


# The first volume's first line is no heading, and the third chapter's
# heading is wider than the menu's row (its glyphs two columns each).
LONG = "CHAPTER 3 " + "\u5b57" * 40


def chapters(count, length, marked=()):
    """Chapters of `length` lines; line i of chapter c ends in "Unicorn" for
    each (c, i) in `marked`."""
    lines = ["The Book of Five", ""]
    for c in range(1, count + 1):
        lines.append(LONG if c == 3 else "CHAPTER %d Title" % c)
        lines += ["line %d of chapter %d%s" % (i, c, " Unicorn" if (c, i) in marked else "")
                  for i in range(1, length)]
    return "\n".join(lines) + "\n"


def tree(folder):
    return {str(p.relative_to(folder)): p.read_bytes() for p in sorted(folder.rglob("*"))
            if p.is_file()}


class VolumeSiteTest(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="web-site-"))
        self.addCleanup(shutil.rmtree, self.folder, True)

    def docshot(self, doc):
        png = self.folder / (doc.stem + ".png")
        documents.run_tool(documents.tool("docshot"), str(doc), "-o", str(png))
        return h.read_png(png)

    def assert_shows(self, browser, doc):
        browser.wait_for(SETTLED, what="the page of " + doc.name)
        width, height, rgb = browser.canvas_rgb()
        got = self.folder / (doc.stem + "-canvas.png")
        h.write_png(got, h.Image(width, height,
                                 [rgb[y * 3 * width:(y + 1) * 3 * width] for y in range(height)]))
        comparison = h.compare_images(got, self.docshot(doc), palette=None)
        self.assertTrue(bool(comparison), doc.name + ": " + comparison.message)

    def split_work(self, name, text, version):
        """makedoc --split of `text` into NAME.EXE (the menu) and its volumes."""
        source = self.folder / (name.lower() + ".txt")
        source.write_text(text, encoding="utf-8")
        menu = self.folder / (name + ".EXE")
        documents.run_tool(documents.tool("makedoc"), "--stub", version, "--split", str(source),
                           "-o", str(menu))
        return menu

    def test_index_and_neighbours(self):
        menu = self.split_work("BOOK", chapters(5, 1000), "110")
        site = self.folder / "site"
        documents.run_tool(documents.tool("docweb"), str(menu), "-o", str(site))
        with Server(site) as server, Browser() as browser:
            browser.call("Log.enable")
            browser.open(server.url("index.html"))
            browser.wait_for("document.querySelectorAll('#contents a').length === 3",
                             what="the list of volumes")
            # " 2  ", "CHAPTER 3 " and 32 glyphs fill all the row but its last column
            self.assertEqual(browser.evaluate(ENTRIES),
                             [["CHAPTER 1 Title", "BOOK1/"], [LONG[:10 + 32], "BOOK2/"],
                              ["CHAPTER 5 Title", "BOOK3/"]])
            browser.open(server.url("BOOK2/"))
            self.assert_shows(browser, self.folder / "BOOK2.EXE")
            self.assertEqual(browser.evaluate(LINK % "prev"), server.url("BOOK1/"))
            self.assertEqual(browser.evaluate(LINK % "index"), server.url(""))
            browser.open(browser.evaluate(LINK % "next"))
            self.assert_shows(browser, self.folder / "BOOK3.EXE")
            self.assertIsNone(browser.evaluate(LINK % "next"), "the last volume has no next")
            self.assertEqual(browser.evaluate(LINK % "prev"), server.url("BOOK2/"))
            browser.open(browser.evaluate(LINK % "index"))
            browser.wait_for("document.querySelectorAll('#contents a').length === 3",
                             what="the list again")
            self.assertEqual([t for t in browser.log_texts() if "Content Security Policy" in t], [],
                             "the policy lets the site's own files in")

        volumes = [str(self.folder / ("BOOK%d.EXE" % k)) for k in (1, 2, 3)]
        again = self.folder / "again"
        documents.run_tool(documents.tool("docweb"), *volumes, "-o", str(again))
        self.assertEqual(tree(again), tree(site), "the volumes make the site their menu makes")

    def test_search_across_volumes(self):
        # volumes of chapters 1-2, 3-4 and 5: the words twice in the first,
        # not in the second, once in the third
        menu = self.split_work("BOOK", chapters(5, 3000, {(1, 500), (2, 20), (5, 7)}), "130")
        site = self.folder / "site"
        documents.run_tool(documents.tool("docweb"), str(menu), "-o", str(site))
        search = """(() => { const f = document.getElementById('find'); f.value = %s;
                     f.dispatchEvent(new Event('input')); })()"""
        done = "window.docwebSite && !docwebSite.searching && docwebSite.finds !== null"
        found = "document.getElementById('found').textContent"
        with Server(site) as server, Browser() as browser:
            browser.call("Log.enable")
            browser.open(server.url("BOOK2/"))
            browser.wait_for(SETTLED, what="the second volume")
            browser.evaluate(search % json.dumps("unicorn"))
            browser.wait_for(done, what="the other volumes searched")
            self.assertEqual(browser.evaluate(found), "not found")
            self.assertEqual(browser.evaluate("docwebSite.finds"),
                             [{"volume": 1, "count": 2, "line": 503},
                              {"volume": 3, "count": 1, "line": 8}])
            # the lines the other volumes are searched in are the ones the
            # page searches its own in
            self.assertEqual(browser.evaluate("docweb.lines"),
                             json.loads((site / "BOOK2" / "text.json").read_text()))
            browser.evaluate(search % json.dumps("no such words"))
            browser.wait_for(done, what="the second search")
            self.assertEqual(browser.evaluate("docwebSite.finds"), [])
            self.assertEqual(browser.evaluate("document.getElementById('elsewhere').textContent"),
                             "Not in the other volumes.")

            browser.evaluate(search % json.dumps("UNICORN"))
            browser.wait_for(done, what="the third search")
            browser.evaluate("document.querySelector('#elsewhere a[href^=\"../BOOK1/\"]').click()")
            browser.wait_for("location.pathname.endsWith('/BOOK1/') && " + SETTLED +
                             " && document.getElementById('found').textContent !== ''",
                             what="the first volume with the words carried along")
            self.assertEqual(browser.evaluate("docweb.line"), 503, "opened at the first find")
            self.assertEqual(browser.evaluate(found), "2 found")
            self.assertEqual(browser.evaluate("document.getElementById('find').value"), "UNICORN")
            browser.wait_for(done, what="the search from the first volume")
            self.assertEqual(browser.evaluate("docwebSite.finds"),
                             [{"volume": 3, "count": 1, "line": 8}])
            self.assertEqual([t for t in browser.log_texts() if "Content Security Policy" in t], [])

    def test_refusals(self):
        menu = self.split_work("TWO", chapters(2, 4000), "130")
        other = self.folder / "OTHER.EXE"
        small = self.folder / "small.txt"
        small.write_text(chapters(1, 10), encoding="utf-8")
        documents.run_tool(documents.tool("makedoc"), "--stub", "110", str(small), "-o", str(other))
        lone = self.folder / "lone"
        lone.mkdir()
        shutil.copy(menu, lone / "TWO.EXE")
        twin = self.folder / "twin"
        twin.mkdir()
        shutil.copy(self.folder / "TWO1.EXE", twin / "TWO1.EXE")
        out = str(self.folder / "out")
        cases = [  # arguments, standard input, exit code, what the message says
            (("--single-file", str(menu), "-o", out + ".html"), None, 2, "a site of volumes is a folder"),
            ((str(self.folder / "TWO1.EXE"), str(self.folder / "TWO2.EXE"), "-o", "-"), None, 2,
             "a site of volumes is a folder"),
            ((str(self.folder / "TWO1.EXE"), str(other), "-o", out), None, 1,
             "a 110 document among 130 volumes"),
            ((str(lone / "TWO.EXE"), "-o", out), None, 1, "TWO1.EXE"),
            ((str(self.folder / "TWO1.EXE"), str(twin / "TWO1.EXE"), "-o", out), None, 1,
             "a second volume named TWO1"),
            (("-", "-o", out), menu.read_bytes(), 1, "a menu read from standard input"),
        ]
        before = sorted(self.folder.rglob("*"))
        for args, given, code, message in cases:
            with self.subTest(args=args):
                done = subprocess.run([documents.tool("docweb"), *args], input=given,
                                      capture_output=True, timeout=120)
                self.assertEqual(done.returncode, code, done.stderr)
                self.assertIn(message, done.stderr.decode())
        self.assertEqual(sorted(self.folder.rglob("*")), before, "nothing written")


if __name__ == "__main__":
    unittest.main()
