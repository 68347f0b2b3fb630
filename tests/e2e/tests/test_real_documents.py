"""Documents as people have them, made by makedoc and run in DOSBox: the
largest text makedoc accepts under its default memory budget opens on the
PC (and in docshot), one byte more is refused before anything is written;
a GBK table with preset colours shows as docshot shows it."""

import subprocess
import unittest

import harness as h
from fixtures import documents
from fixtures import memory
from fixtures import stubs

BUDGET_BYTES = 600 * 1024  # makedoc's default --memory


def largest_accepted_text(stub: bytes) -> int:
    """The 1.30 text length (line ends included) that makedoc's count puts
    exactly at the budget or just below it."""
    length = 0
    step = 1 << 20
    while step:
        if memory.needed_bytes(130, stub, length + step) <= BUDGET_BYTES:
            length += step
        step >>= 1
    return length


def lines_of(length: int) -> str:
    """UTF-8 text whose 1.30 form is ``length`` bytes: lines of 99 x's."""
    full, rest = divmod(length, 100)
    text = ("x" * 99 + "\n") * full
    return text + ("x" * (rest - 1) + "\n" if rest else "")


def makedoc(*args: str) -> subprocess.CompletedProcess:
    return subprocess.run([documents.tool("makedoc"), *args], capture_output=True, text=True,
                          timeout=120)


class RealDocumentsTest(documents.DocumentsTestCase):
    folder_prefix = "e2e-real-"

    def test_memory_budget_at_its_edge(self):
        length = largest_accepted_text(stubs.stub(130))
        src = self.folder / "edge.txt"
        exe = self.folder / "EDGE.EXE"
        src.write_text(lines_of(length), encoding="utf-8")
        done = makedoc(str(src), "-o", str(exe))
        self.assertEqual(done.returncode, 0, done.stderr)
        src.write_text(lines_of(length + 1), encoding="utf-8")
        past = self.folder / "PAST.EXE"
        done = makedoc(str(src), "-o", str(past))
        self.assertEqual(done.returncode, 1)
        self.assertIn("600 KB of conventional memory", done.stderr)
        self.assertFalse(past.exists())
        self.assertTrue(memory.opens(exe.read_bytes()), "the largest accepted document opens")
        shot = subprocess.run([documents.tool("docshot"), str(exe), "-o",
                               str(self.folder / "edge.png")], capture_output=True, text=True)
        self.assertEqual(shot.returncode, 0, shot.stderr)
        self.assertEqual(h.read_png(self.folder / "edge.png").size, (640, 480))

    def test_standard_streams(self):
        """makedoc and docshot read standard input for - and write standard
        output for -o -: the picture of the piped document is the one of the
        same file read from disk (docshot names a piped document DOC.EXE)."""
        made = subprocess.run([documents.tool("makedoc"), "-", "-o", "-"],
                              input=documents.TEXT.encode("utf-8"), capture_output=True,
                              timeout=120)
        self.assertEqual(made.returncode, 0, made.stderr)
        exe = self.folder / "DOC.EXE"
        exe.write_bytes(made.stdout)
        png = self.folder / "doc.png"
        documents.run_tool(documents.tool("docshot"), str(exe), "-o", str(png))
        piped = subprocess.run([documents.tool("docshot"), "-", "-o", "-"], input=made.stdout,
                               capture_output=True, timeout=120)
        self.assertEqual(piped.returncode, 0, piped.stderr)
        self.assertEqual(piped.stdout, png.read_bytes())

    def test_gbk_table_in_preset_colours(self):
        table = ("┌─────┬─────┐\n│ “名字” │  ○中文  │\n├─────┼─────┤\n"
                 "│  ★茶水  │  ２×３  │\n└─────┴─────┘\n")
        src = self.folder / "table.txt"
        src.write_bytes(table.encode("gbk"))
        exe = self.folder / "TABLE.EXE"
        done = makedoc("--encoding", "GBK", "--colours", "14,1", str(src), "-o", str(exe))
        self.assertEqual(done.returncode, 0, done.stderr)
        png = self.folder / "table.png"
        documents.run_tool(documents.tool("docshot"), str(exe), "-o", str(png))
        colours = h.read_png(png).colors()
        self.assertIn((0x00, 0x00, 0xAA), colours, "background: EGA colour 1")
        self.assertIn((0xFF, 0xFF, 0x55), colours, "text: EGA colour 14")
        with h.DosboxSession("vgaonly", cycles=documents.CYCLES, name="table") as s:
            s.add_file(exe, "TABLE.EXE")
            s.start(h.dos_run("TABLE.EXE", tag="doc"))
            s.wait_stable(expected=png, program="TABLE.EXE")
            s.send_keys("Escape")
            s.wait_exit(60)
            self.assertEqual(s.exit_code("doc"), 0)


if __name__ == "__main__":
    unittest.main()
