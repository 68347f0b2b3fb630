"""The real stubs loading their own file in DOSBox: documents without text,
and documents too large for the memory left."""

import unittest

import docformat as fmt
import dosbox_harness as h
import stubs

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


if __name__ == "__main__":
    unittest.main()
