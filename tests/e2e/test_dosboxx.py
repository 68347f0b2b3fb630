"""Both stubs in DOSBox-X, the second emulator: the processor check on an
8086, a 286 and a 386, and the viewer's pages after keys on every adapter,
compared with docshot's pictures of the same document."""

import unittest

import dosbox_harness as h
import documents as d
from dosboxx_session import DosboxXSession

REFUSAL = "This program needs an 80386 or later processor !!\n"


class DosboxXTest(d.DocumentsTestCase):
    folder_prefix = "e2e-dosboxx-"

    def test_below_a_386_one_line_and_the_end(self):
        for version in d.VERSIONS:
            for cpu in ("8086", "286"):
                with self.subTest(version=version, cpu=cpu), \
                        DosboxXSession("vgaonly", cputype=cpu, name="cpu") as s:
                    s.add_file(self.docs[version], "DOC.EXE")
                    s.start(h.dos_run("DOC.EXE", tag="cpu", stdout="OUT.TXT"))
                    s.wait_exit(60)  # no hang: the autoexec goes on after it
                    self.assertEqual(s.output(), REFUSAL)
                    self.assertEqual(s.exit_code("cpu"), 0)

    def view(self, machine, version, cpu="386"):
        with DosboxXSession(machine, cputype=cpu, cycles=d.CYCLES, name="view") as s:
            s.add_file(self.docs[version], "DOC.EXE")
            s.start(h.dos_run("DOC.EXE", tag="view"))
            view = d.Viewing(self, s, version, "C:\\DOC.EXE")
            view.start()
            view.press("PgDn", "Down")
            view.press("End")
            view.press("Home")
            view.quit("view")
            s.wait_exit(60)

    def test_a_386_shows_the_page(self):
        for version in d.VERSIONS:
            with self.subTest(version=version):
                self.view("vgaonly", version)

    def test_pages_after_keys_on_every_adapter(self):
        for version in d.VERSIONS:
            d.on_every_machine(self, lambda machine: self.view(machine, version),
                               machines=("cga", "ega", "hercules"))


if __name__ == "__main__":
    unittest.main()
