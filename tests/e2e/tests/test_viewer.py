"""The viewer's keys in DOSBox on CGA, EGA, VGA and Hercules, both stubs: after
every key the capture equals docshot's picture of the same document after
the same keys.  Paging and scrolling, the help overlay, the colours, the
Hercules picture shift, the save into the program's own file (the bytes
written, and the next start of the saved file) and the escape to the
command interpreter, with a working COMSPEC and with one that names no file.

One DOSBox session per machine, all four side by side, runs four programs
one after the other:

  DOC110, DOC130       the keys; DOC130 saves; F2 into the shell, EXIT back
  SET COMSPEC=C:\\NONE.COM
  DOC110, DOC130       F2 shows the message box; DOC130 starts with what
                       the first DOC130 run saved

What DOSBox cannot show is left to the host tests: the Hercules sync shift
changes nothing in a capture (here only the picture after F5 and F6 and the
byte a save writes are checked), attributes and stamps set by a save do not
stick on a mounted folder, and Ctrl-Break never reaches the program.
"""

import contextlib
import unittest

from fixtures import docformat as fmt
import harness as h
from fixtures import documents as d

# One key a step, and one burst typed ahead (1.30 draws the page once, after
# the last key of it).
PAGING = [("Down",), ("Down",), ("PgDn",), ("Up",), ("End",), ("PgUp",), ("Home",),
          ("Down", "Down", "Down", "PgDn", "Up")]
# Any key closes the help overlay and is used up by it: Esc does not end the
# program, Down does not move the page.
HELP = [("F1",), ("Esc",)]
# Text colour 63 -> 0 -> 1 -> 2 (green), background 0 -> 1 (blue); then the
# help overlay's first lines in the text colour.
COLOURS = [("F7", "F7", "F7"), ("F8",)]
HELP_IN_COLOUR = [("F1",), ("Down",)]
SHIFT = [("F5", "F5", "F6")]  # 1.30: the sync value ends one above where it began
PLANAR = ("ega", "vgaonly")  # the machines with palette registers


class ViewerKeysTest(d.DocumentsTestCase):
    folder_prefix = "e2e-viewer-"

    @contextlib.contextmanager
    def step(self, view, what):
        try:
            yield
        except Exception as e:
            raise AssertionError("%s on %s, %s (keys so far: %s): %s"
                                 % (view.program, view.s.machine, what,
                                    ",".join(view.keys) or "none", e)) from e

    def walk(self, view, steps, what):
        with self.step(view, what):
            for keys in steps:
                view.press(*keys)

    # ---- the parts of a run

    def check_colours(self, view):
        before = view.screen.image
        self.walk(view, COLOURS, "F7 and F8")
        self.assertEqual(view.screen.image != before, view.s.machine in PLANAR,
                         "F7 and F8 show on EGA and VGA only")
        self.walk(view, HELP_IN_COLOUR, "help in the text colour")

    def check_save(self, view):
        """1.30 F9: N writes nothing; Y writes the settings' bytes, as docshot's save does."""
        s, name = view.s, view.dos_path[3:]
        sync_at, colour_at = fmt.setting_offsets(view.start_bytes)
        self.walk(view, [("F9",), ("n",)], "F9, then N")
        self.assertEqual(s.read_file(name), view.start_bytes, "F9 N changed the file")
        self.walk(view, [("F9", "Y")], "F9, then Y")  # the box says Save OK: written
        saved = s.read_file(name)
        if s.machine == "hercules":
            self.assertEqual(d.differing_offsets(view.start_bytes, saved), [sync_at])
            self.assertEqual(saved[sync_at], view.start_bytes[sync_at] + 1)
        else:
            self.assertEqual(d.differing_offsets(view.start_bytes, saved),
                             [colour_at, colour_at + 1])
            self.assertEqual(saved[colour_at:colour_at + 2], bytes([1, 2]))
        self.assertEqual(view.saved_by_docshot(view.keys), saved, "docshot's save")
        self.walk(view, [("Down",)], "closing the Save OK box")

    def check_shell(self, view):
        """F2 with COMSPEC set: the interpreter runs, EXIT brings the same page back."""
        s = view.s
        with self.step(view, "F2 into the interpreter"):
            before = view.screen
            view.send("F2")
            s.wait_emulating(program="COMMAND")
            s.wait_stable(changed_from=before.image, program="COMMAND", timeout=30)
            s.type_text("exit")
            view.keys.append("F2")  # docshot's simulated interpreter returns at once
            back = view.wait_shown(view.expected(view.keys))
            self.assertEqual(back.image, before.image, "the page and colours before F2")

    def check_message_box(self, view):
        """F2 with COMSPEC naming no file: the box, then after a key the page again."""
        s = view.s
        with self.step(view, "F2 without an interpreter"):
            before = view.screen
            view.send("F2")
            box = s.wait_stable(changed_from=before.image, program=view.program, timeout=30,
                                size=before.image.size)
            self.assert_only_box(box.image, s.machine, view.version)
            view.send("space")
            back = view.wait_shown(before.image, timeout=30)
            self.assertEqual(back.image, before.image, "the page and colours before F2")

    def assert_only_box(self, image, machine, version):
        """The fresh mode shows nothing but the two message lines in their band."""
        rows = h.to_indices(image, h.palette_for_machine(machine))
        rows = rows[::image.height // d.mode_rows(machine, version)]  # CGA: doubled lines
        y1 = (d.page_rows(machine, version) - 2) // 2 * 15
        left, right = (192, 440) if version == 110 else (200, 400)  # cells 24-54, 25-49
        lit = [(x, y) for y, row in enumerate(rows) for x, v in enumerate(row) if v]
        self.assertTrue(lit, "no message box")
        xs, ys = {x for x, _ in lit}, {y for _, y in lit}
        self.assertGreaterEqual(min(xs), left)
        self.assertLess(max(xs), right)
        self.assertGreaterEqual(min(ys), y1)
        self.assertLess(max(ys), y1 + 30)
        self.assertTrue(any(y < y1 + 15 for y in ys) and any(y >= y1 + 15 for y in ys),
                        "both lines of the message")
        if machine in PLANAR:  # drawn while the palette holds the mode's defaults
            colour = 14 if version == 110 else 13
            self.assertEqual({rows[y][x] for x, y in lit}, {colour}, "message colour")

    # ---- one machine

    def run_machine(self, machine):
        with h.DosboxSession(machine, name="viewer-" + machine, timeout=280,
                             cycles=d.CYCLES) as s:
            for v in d.VERSIONS:
                d.copy_to(s, self.docs[v], "DOC%d.EXE" % v)
            commands = h.dos_run("DOC110.EXE", "K110") + h.dos_run("DOC130.EXE", "K130")
            commands += ["SET COMSPEC=C:\\NONE.COM"]
            commands += h.dos_run("DOC110.EXE", "B110") + h.dos_run("DOC130.EXE", "B130")
            s.start(commands)

            for v in d.VERSIONS:
                view = d.Viewing(self, s, v, "C:\\DOC%d.EXE" % v)
                with self.step(view, "start"):
                    view.start()
                self.walk(view, PAGING, "paging and scrolling")
                self.walk(view, HELP, "help")
                self.check_colours(view)
                if v == 130:
                    self.walk(view, SHIFT, "F5 and F6")
                    self.check_save(view)
                self.check_shell(view)
                view.quit("K%d" % v)
            unsaved = h.read_png(view.expected())  # DOC130 before the save

            for v in d.VERSIONS:
                view = d.Viewing(self, s, v, "C:\\DOC%d.EXE" % v)
                with self.step(view, "start after the save" if v == 130 else "start"):
                    view.start()
                if v == 110:  # a colour to come back after the box
                    self.walk(view, [("F8",)], "F8")
                else:  # the saved colours, from the first page on
                    same = h.compare_images(view.screen.image, unsaved,
                                            h.palette_for_machine(machine)).equal
                    self.assertEqual(not same, machine in PLANAR, "saved colours shown")
                self.check_message_box(view)
                view.quit("B%d" % v)
            s.wait_exit(30)
            self.assertEqual(s.exit_codes(), [(t, 0) for t in ("K110", "K130", "B110", "B130")])

    def test_keys_on_every_machine(self):
        d.on_every_machine(self, self.run_machine)


if __name__ == "__main__":
    unittest.main()
