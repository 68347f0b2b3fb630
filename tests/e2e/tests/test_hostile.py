"""Damaged and hostile documents in DOSBox: files cut at every section
boundary, glyph counts that claim more glyphs than the file holds, codes past
the glyph count, lead bytes at line ends and in the last column, 1.10 texts of
64 KiB and more, and 1.30's F9 on a write-protected medium and on a full
disk.  Each run ends as the stubs define it (the no-data message and exit
code 0, 1.10's run-time error with its code, boxes for codes without a glyph,
"Save failed !") or safely, and every drawn screen equals docshot's picture of
the same file.

What DOSBox cannot show is left to the host tests: attributes do not stick
on a mounted folder (ATTRIB does nothing), so a read-only document is saved
into only on the simulated PC; a host file made read-only does not stop
DOSBox running as root from writing it, so the write-protected medium here is
a folder mounted as a CD-ROM drive.

The documents are built here from the real stubs, with the font and glyphs of
a small makedoc document."""

import struct
import tempfile
import time
import unittest
from pathlib import Path

from fixtures import docformat as fmt
import harness as h
from fixtures import documents as d
from fixtures import stubs

VERSIONS = d.VERSIONS
NO_DATA = "There are no data(s) in C:\\%s.EXE\r\n"


def font_and_glyphs():
    """The font and the three glyphs of a makedoc document of three Chinese
    characters: every cell the test texts use has a real bitmap."""
    with tempfile.TemporaryDirectory() as tmp:
        src, exe = Path(tmp) / "t.txt", Path(tmp) / "T.EXE"
        src.write_text("中文字 Aa0|=!\n", encoding="utf-8")
        d.run_tool(d.tool("makedoc"), "--stub", "130", str(src), "-o", str(exe))
        parts = fmt.split(exe.read_bytes())
    assert len(parts.glyphs) == 3, len(parts.glyphs)
    return parts.font, parts.glyphs


FONT, GLYPHS = font_and_glyphs()
code = fmt.code


def document(version: int, text: bytes, count=None, glyphs=GLYPHS) -> bytes:
    """Stub, font, glyph count (the true one unless given), glyphs, text."""
    return stubs.stub(version) + fmt.payload(FONT, glyphs, text, count)


def edge_lines():
    """Lines at the edges of the drawing rules, each saying what it holds.

    Text row 3 stays empty: DOSBox's EGA now and then keeps showing what
    pixel rows 51 and 52 (plane bytes 1000h to 104Fh) held before they were
    drawn, though the memory holds the new bytes (a scroll shows them)."""
    return [
        b"Line ends with a lead byte \xa1",
        b"\t" + b"x" * 71 + code(1),            # a code from column 79: cut there
        b"y" * 78 + code(2),                    # a code in columns 78 and 79
        b"",
        b"z" * 79 + code(0),                    # a lead byte at window position 79
        b"Past the count: " + code(3) + code(80) + code(2183) + code(6399) + b" boxes",
        b"\xa1A lead byte before a letter",     # 1.10 pairs them, 1.30 does not
        b"\t" * 11 + b"tabs past column 80",
        b"w" * 79 + b"\t",
        code(0) * 40 + b"past the row",
        code(1) + code(2) + b" the last line",
    ]


def big_text_110() -> bytes:
    """More than 65535 bytes: the stub keeps the first 65535."""
    lines = [b"Line %04d of a text longer than 64 KiB " % n + code(n % 3) + b" " + b"." * 24
             for n in range(1, 1000)]
    text = fmt.text_of(110, lines)
    assert len(text) > 65535
    return text


def big_text_130() -> bytes:
    """One block of 64000 bytes and a second one, with a GlyphCode split by
    the border between them."""
    text = (b"z" * 99 + b"\0") * 639 + b"z" * 30 + b"\0" + b"y" * 68 + code(1) + b" across\0"
    assert text[63999] == 0xA1 and len(text) > 64000
    return text


def claiming_text(version: int) -> bytes:
    """Lines enough that a count of 10 glyphs with 3 in the file still leaves
    a text: the 210 bytes taken as glyphs are the text's first ones."""
    return fmt.text_of(version, [b"Text line %02d after a count that lies" % n for n in range(40)])


class CutFilesTest(unittest.TestCase):
    """Files cut inside the font, inside the count, inside the glyphs, right
    after the glyphs, and a count that claims more glyphs than the file
    holds, in one session without interaction."""

    def test_each_ends_as_the_stub_defines(self):
        def font_count(v, n):
            return stubs.stub(v) + FONT + struct.pack("<H", n)

        cases = []  # (name, data, exit code, output; None: the no-data message)
        for v in VERSIONS:
            s = "%d" % (v // 10)  # 11 or 13: the names stay within 8 characters
            # 1.10 checks the glyph read: a short one is run-time error 100.
            short = (100, "Runtime error 100\r\n") if v == 110 else (0, None)
            cases += [
                ("FONT" + s, stubs.stub(v) + FONT[:1000], 0, None),
                ("COUNT" + s, stubs.stub(v) + FONT + b"\x03", 0, None),
                ("GLYPH" + s, font_count(v, 3) + b"".join(GLYPHS)[:45]) + short,
                ("AFTER" + s, font_count(v, 3) + b"".join(GLYPHS), 0, None),
                ("CLAIM" + s, font_count(v, 500) + b"".join(GLYPHS) + claiming_text(v)) + short,
            ]
        files = {name + ".EXE": data for name, data, _, _ in cases}
        commands = []
        for name, _, _, _ in cases:
            commands += h.dos_run(name + ".EXE", name, stdout=name + ".TXT")
        result = h.run_dos(files, commands, timeout=90, cycles=d.CYCLES)
        codes = dict(result.exit_codes)
        for name, _, code_, output in cases:
            with self.subTest(name):
                self.assertEqual(codes.get(name), code_, result.log[-1500:])
                self.assertEqual(result.text(name + ".TXT"), output or NO_DATA % name)


class DrawnTest(unittest.TestCase):
    """Documents that load, each shown in turn in one session per machine
    and compared with docshot's picture after the same keys: the edge lines
    on every adapter (each lays its rows out differently, so a cell written
    past its row would land elsewhere on each), and on VGA the lying count
    and the large texts, whose last page End shows."""

    @classmethod
    def setUpClass(cls):
        cls.docs = {}
        for v in VERSIONS:
            cls.docs["EDGES%d" % v] = (v, document(v, fmt.text_of(v, edge_lines())), ())
            cls.docs["LIES%d" % v] = (v, document(v, claiming_text(v), count=10), ())
        cls.docs["BIG110"] = (110, document(110, big_text_110()), ("End",))
        cls.docs["BIG130"] = (130, document(130, big_text_130()), ("End",))

    def run_machine(self, machine):
        names = [n for n in self.docs if n.startswith("EDGES") or machine == "vgaonly"]
        with h.DosboxSession(machine, name="hostile-" + machine, timeout=240,
                             cycles=d.CYCLES) as s:
            commands = []
            for name in names:
                s.write_file(name + ".EXE", self.docs[name][1])
                commands += h.dos_run(name + ".EXE", name)
            s.start(commands)
            for name in names:
                version, _, keys = self.docs[name]
                try:
                    view = d.Viewing(self, s, version, "C:\\%s.EXE" % name)
                    view.start()
                    if keys:
                        view.press(*keys)
                    view.quit(name)
                except Exception as e:
                    raise AssertionError("%s on %s: %s" % (name, machine, e)) from e
            s.wait_exit(30)

    def test_on_every_machine(self):
        d.on_every_machine(self, self.run_machine)


# The save box on VGA (30 rows a page): T = ((30 - 3) div 2) x 15; its
# middle line covers cells 27 to 49 of pixel rows T + 15 to T + 29.
BOX_MIDDLE = (27 * 8, 195 + 15, 50 * 8, 195 + 30)
TEXT_AREA_END = 479 - 16  # the status line's ground starts here


def text_area(image: h.Image) -> h.Image:
    return h.Image(image.width, TEXT_AREA_END, image.rows[:TEXT_AREA_END])


def with_box_middle(page: h.Image, middle_from: h.Image) -> h.Image:
    """``page`` with the box's middle line taken from ``middle_from``."""
    x0, y0, x1, y1 = BOX_MIDDLE
    rows = list(page.rows)
    for y in range(y0, y1):
        rows[y] = rows[y][:3 * x0] + middle_from.rows[y][3 * x0:3 * x1] + rows[y][3 * x1:]
    return h.Image(page.width, page.height, rows)


class SaveTest(unittest.TestCase):
    """1.30's F9 from a drive DOS cannot write (a folder mounted as a CD-ROM
    drive) and from a drive that reports no free space. docshot runs
    documents from C: only, so its pictures of the same file as C:\\NAME.EXE
    are compared without the status line, which shows the path."""

    def setUp(self):
        self.data = document(130, fmt.text_of(130, [b"Page line %02d" % n for n in range(1, 41)]))

    def expected(self, s, name, keys, data=None):
        """docshot's picture of ``data`` (default: the test document) as
        C:\\NAME.EXE after ``keys``."""
        folder = s.root / "expected" / ("%s-%d" % (name, len(list(s.root.glob("expected/*")))))
        folder.mkdir(parents=True)
        doc, png = folder / (name + ".EXE"), folder / "shot.png"
        doc.write_bytes(data or self.data)
        keys_args = ["--keys", ",".join(keys)] if keys else []
        d.run_tool(d.tool("docshot"), "--adapter", "vga", *keys_args, str(doc), "-o", str(png))
        return h.read_png(png)

    def wait_text_area(self, s, program, expected, what, timeout=40.0):
        """Waits until the text area of the screen equals ``expected``'s."""
        want = text_area(expected)
        deadline = time.monotonic() + timeout
        while True:
            shot = s.wait_stable(program=program, timeout=max(1.0, deadline - time.monotonic()))
            cmp = h.compare_images(text_area(shot.image), want, h.EGA_PALETTE, write_diff=False)
            if cmp.equal:
                return shot
            if time.monotonic() >= deadline:
                s.keep = True
                self.fail("%s: %s (capture %s)" % (what, cmp.message, shot.path))

    def test_write_protected_medium_and_full_disk(self):
        with h.DosboxSession("vgaonly", name="hostile-save", timeout=200, cycles=d.CYCLES) as s:
            cd, full = s.root / "cd", s.root / "full"
            for folder, name in ((cd, "RO"), (full, "FULL")):
                folder.mkdir()
                (folder / (name + ".EXE")).write_bytes(self.data)
            s.start(["MOUNT D %s -t cdrom > NUL" % cd, "MOUNT E %s -freesize 0 > NUL" % full]
                    + h.dos_run("D:\\RO.EXE", "RO") + h.dos_run("E:\\FULL.EXE", "FULL"))
            keys = ["F8", "F9", "Y"]  # F8 first, so that a save would change a byte

            # The box of a save that worked but for its middle line, which
            # reads "Save failed !": the same text drawn as a document line.
            self.wait_text_area(s, "RO", self.expected(s, "RO", []), "first page")
            s.send_keys("F8", "F9", "shift+y")
            failed = document(130, fmt.text_of(
                130, [b""] * 14 + [b" " * 27 + b"|    Save failed !    |"]))
            box = with_box_middle(self.expected(s, "RO", keys),
                                  self.expected(s, "FAILED", ["F8"], failed))
            self.wait_text_area(s, "RO", box, "Save failed ! in the box")
            s.send_keys("shift+n")  # any key closes it
            self.wait_text_area(s, "RO", self.expected(s, "RO", keys + ["N"]), "the page again")
            s.send_keys("Escape")
            s.wait_file(h.RC_TXT, 30, contains=b" RO")
            self.assertEqual((cd / "RO.EXE").read_bytes(), self.data, "the file on the CD-ROM")

            # Overwriting two bytes in place needs no free space.
            self.wait_text_area(s, "FULL", self.expected(s, "FULL", []), "first page")
            s.send_keys("F8", "F9", "shift+y")
            self.wait_text_area(s, "FULL", self.expected(s, "FULL", keys), "Save OK !")
            s.send_keys("shift+n", "Escape")
            s.wait_exit(30)
            self.assertEqual(s.exit_codes(), [("RO", 0), ("FULL", 0)])
            _, colour_at = fmt.setting_offsets(self.data)
            saved = (full / "FULL.EXE").read_bytes()
            self.assertEqual(d.differing_offsets(self.data, saved), [colour_at])
            self.assertEqual(saved[colour_at:colour_at + 2], bytes([1, 0x3F]))


if __name__ == "__main__":
    unittest.main()
