"""The first page and the status line of both stubs in DOSBox on CGA, EGA, VGA
and Hercules, pixel for pixel against docshot's picture of the same document
for the same adapter and DOS path: the adapter detected, and chosen by the
command-line switch, with the exit code 0 after Esc.  One DOSBox session per
machine, all four side by side, runs every case of its machine one after
the other."""

import unittest

import harness as h
from fixtures import documents as d

SWITCH_LETTER = {"cga": "C", "ega": "E", "vgaonly": "V", "hercules": "H"}

# Deeper than the status line shows: 1.10 shows 43 characters of the path,
# 1.30 shows 45.
LONG_FOLDER = "DOCUMENT\\LIBRARY\\VIEWERS\\CHINESE\\SAMPLES"


def runs_for(machine):
    """(tag, version, DOS path, arguments) of every program run on ``machine``."""
    letter = SWITCH_LETTER[machine]
    runs = []
    for v in d.VERSIONS:
        runs.append(("A%d" % v, v, "C:\\DOC%d.EXE" % v, ""))
    # 1.10 compares with both letter cases, 1.30 upper-cases the argument.
    runs.append(("S110", 110, "C:\\DOC110.EXE", " /" + letter))
    runs.append(("S130", 130, "C:\\DOC130.EXE", " /" + letter.lower()))
    if machine == "cga":
        # Only a two-character first argument counts; otherwise the adapter
        # is detected (a VGA mode would not show on this machine).
        runs.append(("X110", 110, "C:\\DOC110.EXE", " /VGA"))
        runs.append(("X130", 130, "C:\\DOC130.EXE", " /vx"))
        runs.append(("Y130", 130, "C:\\DOC130.EXE", " /C /V"))
    if machine == "vgaonly":
        for v in d.VERSIONS:
            runs.append(("L%d" % v, v, "C:\\%s\\DOC%d.EXE" % (LONG_FOLDER, v), ""))
    return runs


class FirstPageTest(d.DocumentsTestCase):
    folder_prefix = "e2e-display-"

    def check_machine(self, machine):
        runs = runs_for(machine)
        with h.DosboxSession(machine, name="display-" + machine, timeout=240,
                             cycles=d.CYCLES) as s:
            for _, v, path, _ in runs:
                d.copy_to(s, self.docs[v], path[3:])
            commands = []
            for tag, _, path, args in runs:
                commands += h.dos_run(path + args, tag)
            s.start(commands)
            for tag, v, path, args in runs:
                try:
                    view = d.Viewing(self, s, v, path)
                    view.start()
                    view.quit(tag)
                except Exception as e:
                    raise AssertionError("%s%s on %s: %s" % (path, args, machine, e)) from e
            s.wait_exit(30)

    def test_first_page_on_every_machine(self):
        d.on_every_machine(self, self.check_machine)


if __name__ == "__main__":
    unittest.main()
