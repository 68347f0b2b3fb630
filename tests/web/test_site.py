"""A work's volumes as one site in headless Chromium: docweb given the menu
makedoc --split writes lists the volumes by the menu's entries, each
volume's page shows what docshot shows of that volume, and its links lead
to the previous and the next volume and back to the list."""

import shutil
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


def chapters(count, length):
    lines = []
    for c in range(1, count + 1):
        lines.append("CHAPTER %d Title" % c)
        lines += ["line %d of chapter %d" % (i, c) for i in range(1, length)]
    return "\n".join(lines) + "\n"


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

    def test_index_and_neighbours(self):
        text = self.folder / "book.txt"
        text.write_text(chapters(5, 1000), encoding="utf-8")
        menu = self.folder / "BOOK.EXE"
        documents.run_tool(documents.tool("makedoc"), "--stub", "110", "--split", str(text),
                           "-o", str(menu))
        site = self.folder / "site"
        documents.run_tool(documents.tool("docweb"), str(menu), "-o", str(site))
        with Server(site) as server, Browser() as browser:
            browser.open(server.url("index.html"))
            browser.wait_for("document.querySelectorAll('#contents a').length === 3",
                             what="the list of volumes")
            self.assertEqual(browser.evaluate(ENTRIES),
                             [["CHAPTER 1 Title", "BOOK1/"], ["CHAPTER 3 Title", "BOOK2/"],
                              ["CHAPTER 5 Title", "BOOK3/"]])
            browser.open(server.url("BOOK2/"))
            self.assert_shows(browser, self.folder / "BOOK2.EXE")
            self.assertEqual(browser.evaluate(LINK % "prev"), server.url("BOOK1/"))
            self.assertEqual(browser.evaluate(LINK % "index"), server.url(""))
            browser.open(browser.evaluate(LINK % "next"))
            self.assert_shows(browser, self.folder / "BOOK3.EXE")
            self.assertIsNone(browser.evaluate(LINK % "next"), "the last volume has no next")


if __name__ == "__main__":
    unittest.main()
