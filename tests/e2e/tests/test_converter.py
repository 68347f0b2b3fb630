"""The bundled sample converted by makedoc, run in DOSBox: each version's
document shows the same first page as docshot's picture of the same file,
and after PgDn the same second page; Esc ends it with exit code 0."""

import os
import shutil
import tempfile
import unittest
from pathlib import Path

import harness as h
from fixtures import documents as d

SAMPLE = Path(__file__).resolve().parents[3] / "samples" / "sample.txt"


class ConvertedSampleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="e2e-converter-",
                                           dir=os.environ.get("E2E_TMPDIR") or None))
        for version in d.VERSIONS:
            d.run_tool(d.tool("makedoc"), "--stub", str(version), str(SAMPLE),
                       "-o", str(cls.document(version)))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def document(cls, version: int) -> Path:
        return cls.folder / ("S%d.EXE" % version)  # a DOS name: at most 8 letters

    def check(self, version: int, machine: str) -> None:
        name = self.document(version).name
        with h.DosboxSession(machine, cycles=d.CYCLES, name="converter") as s:
            s.add_file(self.document(version), name)
            s.start(h.dos_run(name, tag="doc"))
            view = d.Viewing(self, s, version, "C:\\" + name)
            self.assertNotEqual(h.read_png(view.expected()), h.read_png(view.expected(["PgDn"])),
                                "PgDn must change the page")
            view.start()
            view.press("PgDn")
            view.quit("doc")

    def test_110_on_vga(self):
        self.check(110, "vgaonly")

    def test_130_on_vga(self):
        self.check(130, "vgaonly")

    def test_130_on_ega(self):
        self.check(130, "ega")


if __name__ == "__main__":
    unittest.main()
