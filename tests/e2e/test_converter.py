"""The bundled sample converted by makedoc, run in DOSBox: each version's
document shows the same first page as docshot's picture of the same file,
and after PgDn the same second page; Esc ends it with exit code 0."""

import os
import shutil
import subprocess
import tempfile
import unittest
from pathlib import Path

import dosbox_harness as h

SAMPLE = Path(__file__).resolve().parents[2] / "samples" / "sample.txt"


def tool(name: str) -> str:
    return str(h.build_dir() / "tools" / name)


def run_tool(*args: str) -> None:
    done = subprocess.run(args, capture_output=True, text=True, timeout=120)
    if done.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(args), done.returncode, done.stderr))


class ConvertedSampleTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = Path(tempfile.mkdtemp(prefix="e2e-converter-",
                                           dir=os.environ.get("E2E_TMPDIR") or None))
        for version in (110, 130):
            run_tool(tool("makedoc"), "--stub", str(version), str(SAMPLE),
                     "-o", str(cls.document(version)))

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    @classmethod
    def document(cls, version: int) -> Path:
        return cls.folder / ("S%d.EXE" % version)  # a DOS name: at most 8 letters

    def expected(self, version: int, adapter: str, keys: str = "") -> Path:
        """docshot's picture of the document after `keys`."""
        png = self.folder / ("s%d-%s%s.png" % (version, adapter, "-" + keys if keys else ""))
        args = [tool("docshot"), "--adapter", adapter]
        if keys:
            args += ["--keys", keys]
        run_tool(*args, str(self.document(version)), "-o", str(png))
        return png

    def check(self, version: int, machine: str, adapter: str) -> None:
        page1 = self.expected(version, adapter)
        page2 = self.expected(version, adapter, "PgDn")
        self.assertNotEqual(h.read_png(page1), h.read_png(page2), "PgDn must change the page")
        name = self.document(version).name
        with h.DosboxSession(machine, name="converter") as s:
            s.add_file(self.document(version), name)
            s.start(h.dos_run(name, tag="doc"))
            s.wait_stable(expected=page1, program=name)
            s.send_keys("Next")
            s.wait_stable(expected=page2)
            s.send_keys("Escape")
            s.wait_exit(60)
            self.assertEqual(s.exit_code("doc"), 0)

    def test_110_on_vga(self):
        self.check(110, "vgaonly", "vga")

    def test_130_on_vga(self):
        self.check(130, "vgaonly", "vga")

    def test_130_on_ega(self):
        self.check(130, "ega", "ega")


if __name__ == "__main__":
    unittest.main()
