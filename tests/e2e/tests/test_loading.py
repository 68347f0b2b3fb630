"""The real stubs loading their own file in DOSBox: documents without text,
documents too large for the memory left, 1.10's F1 without the memory for
its saved area, and a switch naming an adapter the machine lacks."""

import unittest

from fixtures import docformat as fmt
import harness as h
from fixtures import stubs

VERSIONS = (110, 130)


class NoDataTest(unittest.TestCase):
    def test_no_text_prints_the_message_with_the_dos_path(self):
        files, commands = {}, []
        for v in VERSIONS:
            files["EMPTY%d.EXE" % v] = stubs.stub(v)  # nothing behind the stub
            files["SHORT%d.EXE" % v] = stubs.stub(v) + bytes(1000)  # ends inside the font
            for name in ("EMPTY%d" % v, "SHORT%d" % v):
                commands += h.dos_run(name + ".EXE", name, stdout=name + ".TXT")
        result = h.run_dos(files, commands, timeout=60)
        self.assertEqual(len(result.exit_codes), 4, result.log[-1500:])
        for tag, code in result.exit_codes:
            self.assertEqual(code, 0, tag)
            self.assertEqual(result.text(tag + ".TXT"), "There are no data(s) in C:\\%s.EXE\r\n" % tag)


class MemoryTest(unittest.TestCase):
    """LOADFIX takes conventional memory away before the stub starts. The
    ERRORLEVEL seen afterwards is LOADFIX's own, so only the messages are
    checked here; the host tests check the exit codes."""

    def run_without_memory(self, version, text, take_kb):
        doc = stubs.document(version, text)
        commands = h.dos_run("LOADFIX -%d DOC.EXE" % take_kb, "doc", stdout="OUT.TXT")
        return h.run_dos({"DOC.EXE": doc}, commands, timeout=60)

    def test_130_rings_and_says_not_enough_memory(self):
        text = fmt.text_of(130, [b"x" * 99] * 3000)  # 300000 bytes
        result = self.run_without_memory(130, text, 500)
        # LOADFIX reports its own allocation around the program's output.
        self.assertIn("\r\n\aNot enough memory !!\r\n", result.text("OUT.TXT"))

    def test_110_ends_with_run_time_error_203(self):
        text = fmt.text_of(110, [b"y" * 97] * 600)  # 59399 bytes
        result = self.run_without_memory(110, text, 600)
        self.assertIn("\r\nRuntime error 203\r\n", result.text("OUT.TXT"))


    def test_110_f1_without_memory_ends_on_the_text_screen(self):
        """About 60 KB left: the document loads, F1's 37 KB saved area does
        not fit, and the report stands on the text screen (a capture of mode
        12h would be 480 rows high)."""
        doc = stubs.document(110, fmt.text_of(110, [b"Line %d" % n for n in range(40)]))
        with h.DosboxSession("vgaonly", name="lowmem", timeout=150) as s:
            s.write_file("DOC.EXE", doc)
            s.start(["LOADFIX -570 DOC.EXE > OUT.TXT", "ECHO ended> END.TXT", "PAUSE"])
            s.wait_stable(program="DOC", size=(640, 480), timeout=60)
            s.send_keys("F1")
            s.wait_file("END.TXT", 60)
            self.assertIn("\r\nRuntime error 203\r\n", s.read_file("OUT.TXT").decode("cp437"))
            shot = s.wait_stable(timeout=30)
            self.assertNotEqual(shot.image.size[1], 480, "still in graphics mode")
            s.send_keys("space")
            s.wait_exit(30)


class AbsentAdapterTest(unittest.TestCase):
    """A switch the machine cannot follow: the message, exit code 0, and the
    end before anything is drawn (a run that drew would wait for keys and
    never end here)."""

    def test_switch_to_an_adapter_the_machine_lacks(self):
        cases = {"vgaonly": ("/H",), "cga": ("/V", "/E", "/H"), "hercules": ("/C", "/V")}
        files = {"DOC%d.EXE" % v: stubs.document(v, fmt.text_of(v, [b"one", b"two"]))
                 for v in VERSIONS}
        for machine, switches in cases.items():
            commands = []
            for v in VERSIONS:
                for i, switch in enumerate(switches):
                    tag = "D%d_%d" % (v, i)
                    commands += h.dos_run("DOC%d.EXE %s" % (v, switch), tag, stdout=tag + ".TXT")
            with self.subTest(machine=machine):
                result = h.run_dos(files, commands, machine=machine, timeout=60)
                self.assertEqual(len(result.exit_codes), 2 * len(switches), result.log[-1500:])
                for tag, code in result.exit_codes:
                    self.assertEqual(code, 0, tag)
                    self.assertEqual(result.text(tag + ".TXT"), "Display adapter not found !!\r\n")


if __name__ == "__main__":
    unittest.main()
