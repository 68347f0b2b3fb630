"""Both stubs in DOSBox-X, the second emulator: the processor check on an
8086, a 286 and a 386, the viewer's pages after keys on every adapter,
compared with docshot's pictures of the same document, and a save into a
read-only document (DOSBox-X keeps file attributes on its drive C:,
DOSBox 0.74 does not on a mounted folder; neither keeps a date and time
set with INT 21h AX=5701h past the program that set it).

DOSBox-X here fails now and then when a program ends with its standard
output redirected to a file (a fault in its DOS_Terminate): what a program
prints is read off the text screen instead, which a small program copies
into a file."""

import struct
import unittest

import harness as h
from fixtures import documents as d
from harness.dosboxx_session import DosboxXSession

REFUSAL = "This program needs an 80386 or later processor !!"


def helper(code: bytes, name: str = "DOC.EXE") -> bytes:
    """A .COM program: ``code``, then the file name it works on at 0140h.
    Padded: DOSBox-X runs no program of 2 KiB or less."""
    assert len(code) <= 0x40
    return code.ljust(0x40, b"\x90") + name.encode("ascii") + b"\0" + bytes(8192)


NAME = struct.pack("<H", 0x140)
EXIT_AL = b"\xB4\x4C\xCD\x21"                                 # mov ah,4Ch; int 21h

# The 80x25 text screen at B800h into SCREEN.BIN, closed before the end.
SCREEN_COPY = helper(b"\xB4\x3C\x31\xC9\xBA" + NAME + b"\xCD\x21\x89\xC3"  # create; mov bx,ax
                     b"\x1E\xB8\x00\xB8\x8E\xD8"               # push ds; ds = B800h
                     b"\x31\xD2\xB9\xA0\x0F\xB4\x40\xCD\x21"   # write 4000 bytes from 0
                     b"\x1F\xB4\x3E\xCD\x21\xB0\x00" + EXIT_AL, "SCREEN.BIN")


def screen_lines(data: bytes):
    chars = data[0::2].decode("cp437")
    return [chars[i:i + 80].rstrip() for i in range(0, 2000, 80)]


SET_READ_ONLY = helper(b"\xB8\x01\x43\xB9\x01\x00\xBA" + NAME  # mov ax,4301h; mov cx,1
                       + b"\xCD\x21\xB0\x00\x73\x02\xB0\x01" + EXIT_AL)  # 0, 1 if refused
ATTRIBUTES = helper(b"\xB8\x00\x43\xBA" + NAME                 # mov ax,4300h
                    + b"\xCD\x21\x88\xC8\x73\x02\xB0\xFF" + EXIT_AL)     # CL, 255 if refused


class DosboxXTest(d.DocumentsTestCase):
    folder_prefix = "e2e-dosboxx-"

    def test_below_a_386_one_line_and_exit_code_0(self):
        for version in d.VERSIONS:
            for cpu in ("8086", "286"):
                with self.subTest(version=version, cpu=cpu), \
                        DosboxXSession("vgaonly", cputype=cpu, name="cpu") as s:
                    s.add_file(self.docs[version], "DOC.EXE")
                    s.write_file("SCREEN.COM", SCREEN_COPY)
                    # No CLS before: at cputype 8086 DOSBox-X's CLS now and then dies.
                    s.start(h.dos_run("DOC.EXE", tag="cpu") + ["SCREEN"])
                    s.wait_exit(60)  # no hang: the commands after it ran
                    self.assertEqual(s.exit_code("cpu"), 0)
                    lines = screen_lines(s.read_file("SCREEN.BIN"))
                    self.assertIn(REFUSAL, lines)
                    after = lines[lines.index(REFUSAL) + 1:]
                    self.assertEqual([l for l in after if l], [], "printed after the line")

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

    def test_save_into_a_read_only_document(self):
        """1.30 F9 Y writes the settings into a read-only document, as
        docshot's save does, and leaves it read-only."""
        with DosboxXSession("vgaonly", cycles=d.CYCLES, name="save") as s:
            s.add_file(self.docs[130], "DOC.EXE")
            s.write_file("SETRO.COM", SET_READ_ONLY)
            s.write_file("ATTRS.COM", ATTRIBUTES)
            steps = [("SETRO", "setro"), ("ATTRS", "before"), ("DOC.EXE", "view"),
                     ("ATTRS", "after")]
            s.start([line for program, tag in steps for line in h.dos_run(program, tag=tag)])
            view = d.Viewing(self, s, 130, "C:\\DOC.EXE")
            view.start()
            view.press("F7", "F8")  # colours to save
            view.press("F9", "Y")   # the box says Save OK: written
            saved = s.read_file("DOC.EXE")
            self.assertTrue(saved != view.start_bytes, "F9 Y wrote nothing")
            self.assertTrue(view.saved_by_docshot(view.keys) == saved, "not docshot's save")
            view.press("Down")
            view.quit("view")
            s.wait_exit(60)
            self.assertEqual(s.exit_codes(), [("setro", 0), ("before", 1), ("view", 0),
                                              ("after", 1)])


if __name__ == "__main__":
    unittest.main()
