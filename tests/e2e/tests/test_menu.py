"""The menu of a work's volumes in DOSBox on every adapter, both versions
(and on VGA in DOSBox-X too): makedoc --split
writes BOOK.EXE beside BOOK1.EXE, BOOK2.EXE, ...; its first screen equals
docshot's picture of it, Enter on the second entry runs the second volume
(its first page equal to docshot's picture of that volume), Esc there
brings the menu back with the bar on the next entry, and Enter on a volume
that is not there shows the menu's message, after which a key gives the
page back. A volume made at the budget --split leaves it (the memory the
menu keeps taken off) still opens from the menu.
"""

import os
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

import harness as h
from fixtures import documents as d
from harness.dosboxx_session import DosboxXSession

MACHINES = ("cga", "ega", "vgaonly", "hercules")
CHAPTERS = 6
CHAPTER_CHARS = 1000  # distinct double-width characters a chapter; a volume holds two
NUMERALS = "一二三四五六"


def work_text():
    """Six chapters of a thousand characters of their own each: the glyph
    limit closes a volume in the third, so --split cuts before its heading."""
    chars = d.gb2312_hanzi()[:CHAPTERS * CHAPTER_CHARS]
    lines = []
    for c in range(CHAPTERS):
        lines.append("第%s回 第%d章的标题" % (NUMERALS[c], c + 1))
        own = chars[c * CHAPTER_CHARS:(c + 1) * CHAPTER_CHARS]
        lines += ["".join(own[i:i + 40]) for i in range(0, len(own), 40)]
        lines.append("")
    return "\n".join(lines) + "\n"


def split(text, version, dest, *extra):
    src = dest.with_suffix(".txt")
    src.write_text(text, encoding="utf-8")
    d.run_tool(d.tool("makedoc"), "--stub", str(version), "--split", *extra, str(src),
               "-o", str(dest))
    src.unlink()


def paras(n):
    return (n + 15) // 16


def block_paras(doc: bytes) -> int:
    """The program's block as its MZ header states it: prefix, image, zeroed data, stack."""
    word = lambda at: doc[at] | doc[at + 1] << 8
    image = word(4) * 512 - ((512 - word(2)) if word(2) else 0)
    return 16 + paras(image - 16 * word(8)) + word(10), image


def memory_needed(doc: bytes) -> int:
    """What a 1.30 document takes on DOS, as makedoc counts it."""
    block, image = block_paras(doc)
    count = doc[image + 3840] | doc[image + 3841] << 8
    text = len(doc) - image - 3842 - 30 * count
    need = block + paras(3840) + paras(30 * count)
    need += text // 64000 * paras(64000) + paras(text % 64000)
    return need * 16


def differs_in_echo_band_only(capture, expected) -> bool:
    """The capture is ``expected`` but in the band DOSBox's EGA echo covers
    (documents.shows_ega_echo): the 80 bytes from video address 4096. What
    the echo holds there is a copy of row 0 as the cache last saw it, which
    for the menu may be its first row before the bar was drawn over it."""
    if capture.size != expected.size:
        return False
    got = h.to_indices(capture, h.EGA_PALETTE)
    want = h.to_indices(expected, h.EGA_PALETTE)
    start, end = d.ECHO_AT * 8, (d.ECHO_AT + d.ECHO_BYTES) * 8  # in pixels, row by row
    for y in range(expected.height):
        for x in range(expected.width):
            if got[y][x] != want[y][x] and not start <= y * expected.width + x < end:
                return False
    return True


class MenuViewing(d.Viewing):
    """The viewer's runs get past DOSBox's EGA echo with a key that draws the
    page again; the menu has none, so a capture that differs from docshot's
    picture in the echo's band alone counts as equal."""

    def wait_shown(self, expected, timeout: float = 40.0):
        if self.s.machine != "ega":
            return super().wait_shown(expected, timeout)
        want = h.read_png(expected) if isinstance(expected, (str, Path)) else expected
        palette = h.palette_for_machine(self.s.machine)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline - 1:
            shot = self.s.wait_stable(program=self.program, timeout=deadline - time.monotonic(),
                                      size=d.capture_size(self.s.machine, self.version))
            if (h.compare_images(shot.image, want, palette, write_diff=False).equal
                    or differs_in_echo_band_only(shot.image, want)):
                self.screen = shot
                return shot
        return super().wait_shown(expected, 1)


class MenuTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="e2e-menu-",
                                           dir=os.environ.get("E2E_TMPDIR") or None))
        text = work_text()
        for v, name in ((110, "BOOKA"), (130, "BOOKB")):
            split(text, v, cls.folder / (name + ".EXE"))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def volumes(self, name):
        return sorted(self.folder.glob(name + "?.EXE"))

    def text_of(self, paths):
        done = subprocess.run([d.tool("doctext")] + [str(p) for p in paths],
                              capture_output=True, timeout=300)
        self.assertEqual(done.returncode, 0, done.stderr.decode(errors="replace"))
        return done.stdout.decode("utf-8")

    def test_volumes_give_the_text_back(self):
        """doctext of all volumes, joined, is the source text: as --split cut
        it for each version, and cut again from the 1.10 volumes for 1.30."""
        text = work_text()
        for name in ("BOOKA", "BOOKB"):
            with self.subTest(name=name):
                self.assertEqual(len(self.volumes(name)), 3)
                self.assertEqual(self.text_of(self.volumes(name)), text)
        d.run_tool(d.tool("makedoc"), "--stub", "130", "--memory", "128", "--split", "--from",
                   str(self.folder / "BOOKA.EXE"), "-o", str(self.folder / "BOOKC.EXE"))
        self.assertGreater(len(self.volumes("BOOKC")), 1)
        self.assertEqual(self.text_of(self.volumes("BOOKC")), text)

    def run_menu(self, s, version, name, tag):
        menu = MenuViewing(self, s, version, "C:\\%s.EXE" % name)
        menu.start()
        menu.press("Down")
        menu.send("Enter")
        volume = d.Viewing(self, s, version, "C:\\%s2.EXE" % name)
        volume.start()
        volume.press("PgDn")
        volume.send("Esc")
        menu.keys.append("Down")  # the bar on the next entry, as Down puts it there
        menu.wait_shown(menu.expected(menu.keys))
        menu.press("Enter")  # the third volume is not there, in docshot's drive either
        menu.press("Down")   # closes the message; the bar stays
        menu.quit(tag)

    def run_machine(self, machine, session=h.DosboxSession):
        with session(machine, name="menu-" + machine, timeout=280, cycles=d.CYCLES) as s:
            for name in ("BOOKA", "BOOKB"):
                for part in ("", "1", "2"):  # no third volume
                    d.copy_to(s, self.folder / ("%s%s.EXE" % (name, part)),
                              "%s%s.EXE" % (name, part))
            s.start(h.dos_run("BOOKA.EXE", "A") + h.dos_run("BOOKB.EXE", "B"))
            self.run_menu(s, 110, "BOOKA", "A")
            self.run_menu(s, 130, "BOOKB", "B")
            s.wait_exit(30)
            self.assertEqual(s.exit_codes(), [("A", 0), ("B", 0)])

    def test_menu_runs_the_volumes(self):
        d.on_every_machine(self, self.run_machine, MACHINES)

    def test_menu_in_dosboxx(self):
        """The same in the second emulator."""
        self.run_machine("vgaonly", DosboxXSession)

    def test_volume_at_the_reduced_budget_opens(self):
        """--memory 633 is the most a 1.30 document may take when DOSBox starts
        it from its shell (README); from the menu the volume gets that less
        what the menu keeps, and its first volume is made as large as that."""
        line = "0123456789" * 10
        dest = self.folder / "BIG.EXE"
        split("\n".join([line] * 7000) + "\n", 130, dest, "--memory", "633")
        first = (self.folder / "BIG1.EXE").read_bytes()
        menu = (self.folder / "BIG.EXE").read_bytes()
        kept = block_paras(menu)[0] * 16 + 1024  # and its environment
        self.assertGreater(memory_needed(first), 633 * 1024 - kept - 200,
                           "the first volume fills the reduced budget")
        self.assertLessEqual(memory_needed(first), 633 * 1024 - kept)
        with h.DosboxSession("vgaonly", name="menu-budget", timeout=200, cycles=d.CYCLES) as s:
            for part in ("", "1", "2"):
                d.copy_to(s, self.folder / ("BIG%s.EXE" % part), "BIG%s.EXE" % part)
            s.start(h.dos_run("BIG.EXE", "M"))
            menu_view = MenuViewing(self, s, 130, "C:\\BIG.EXE")
            menu_view.start()
            menu_view.send("Enter")
            s.wait_stable(program="BIG1", size=(640, 480), timeout=60)
            menu_view.send("Esc")
            menu_view.keys.append("Down")
            menu_view.wait_shown(menu_view.expected(menu_view.keys))
            menu_view.quit("M")
            s.wait_exit(30)


if __name__ == "__main__":
    unittest.main()
