"""Everything the end-to-end tests use, in one namespace (``import dosbox_harness as h``).

The pieces live in modules of their own: pictures.py (Image, the PNG reader
and writer), comparison.py (palettes, comparing a capture with an expected
picture), session.py (the session interface, exit codes, files), xvfb.py and
dosbox_session.py (DOSBox 0.74 on a private X display), dosboxx_session.py
(DOSBox-X in node, node/dosboxx_runner.js).  Run as a program
for manual use: ``run`` DOS command lines in DOSBox, ``compare`` two PNGs,
``info`` on one."""

from __future__ import annotations

import argparse
import shutil
import sys
import time
from typing import Optional, Sequence

from comparison import (EGA_PALETTE, MONO_PALETTE, Comparison, Mismatch, compare_images,
                        palette_for_machine, to_indices)
from dosbox_session import MACHINES, QUIET_ROWS, DosboxSession, make_config, run_dos
from dosboxx_session import DOSBOXX_MACHINES, DosboxXSession
from harness_errors import (DisplayError, HarnessError, HarnessTimeout, PngError,
                            ProgramEnded, ScreenMismatch)
from pictures import Image, png_is_complete, read_png, write_png
from session import (RC_BAT, RC_TXT, RunResult, Screen, Session, build_dir, dos_run,
                     rc_batch, run_in)
from xvfb import Xvfb

__all__ = [
    "HarnessError", "DisplayError", "HarnessTimeout", "ProgramEnded",
    "ScreenMismatch", "PngError",
    "Image", "read_png", "write_png", "png_is_complete",
    "EGA_PALETTE", "MONO_PALETTE", "palette_for_machine", "to_indices",
    "Mismatch", "Comparison", "compare_images",
    "Session", "Screen", "RunResult", "run_in", "dos_run", "rc_batch", "build_dir",
    "RC_BAT", "RC_TXT",
    "Xvfb", "DosboxSession", "run_dos", "make_config", "MACHINES", "QUIET_ROWS",
    "DosboxXSession", "DOSBOXX_MACHINES",
]


def _cli(argv: Optional[Sequence[str]] = None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = ap.add_subparsers(dest="cmd", required=True)

    r = sub.add_parser("run", help="run DOS command lines in DOSBox and report exit codes")
    r.add_argument("commands", nargs="+", help="DOS command lines (each gets its exit code recorded)")
    r.add_argument("-m", "--machine", default="vgaonly", choices=MACHINES)
    r.add_argument("-f", "--file", action="append", default=[], help="host file to put on C:")
    r.add_argument("--cycles", default="max", help="'max', 'auto' or a number (fixed)")
    r.add_argument("--core", default="normal")
    r.add_argument("--memsize", type=int, default=16)
    r.add_argument("--timeout", type=float, default=60.0)
    r.add_argument("--stdout", action="store_true", help="redirect each command's output to OUTn.TXT")
    r.add_argument("--keys", default="", help="after the screen is stable, send these xdotool keys")
    r.add_argument("--shot", help="save a stable screenshot to this PNG path (before --keys)")
    r.add_argument("--keep", action="store_true", help="keep the session folder")

    c = sub.add_parser("compare", help="compare a capture with an expected PNG")
    c.add_argument("actual")
    c.add_argument("expected")
    c.add_argument("--palette", choices=("ega", "mono", "exact"), default="ega")
    c.add_argument("--diff", help="where to write the diff PNG")

    i = sub.add_parser("info", help="decode a PNG and print its size and colours")
    i.add_argument("png")

    a = ap.parse_args(argv)
    if a.cmd == "compare":
        pal = {"ega": EGA_PALETTE, "mono": MONO_PALETTE, "exact": None}[a.palette]
        cmp = compare_images(a.actual, a.expected, pal, diff_path=a.diff)
        print(cmp.message)
        return 0 if cmp.equal else 1
    if a.cmd == "info":
        img = read_png(a.png)
        cols = img.colors()
        print("%dx%d, %d colours: %s" % (img.width, img.height, len(cols),
                                         " ".join("%02X%02X%02X" % c for c in sorted(cols)[:32])))
        return 0
    cycles = int(a.cycles) if a.cycles.isdigit() else a.cycles
    with DosboxSession(a.machine, cycles=cycles, core=a.core, memsize=a.memsize,
                       timeout=a.timeout + 30, keep=a.keep or None) as s:
        for f in a.file:
            s.add_file(f)
        lines = []
        for n, cmd in enumerate(a.commands, 1):
            lines += dos_run(cmd, tag="C%d" % n, stdout=("OUT%d.TXT" % n) if a.stdout else None)
        t0 = time.monotonic()
        s.start(lines)
        if a.shot or a.keys:
            shot = s.wait_stable(timeout=a.timeout)
            if a.shot:
                shutil.copyfile(shot.path, a.shot)
                print("screen %dx%d saved to %s" % (shot.image.size + (a.shot,)))
            if a.keys:
                s.send_keys(*a.keys.split())
        s.wait_exit(a.timeout)
        print("DOSBox ran %.2fs, %d launch(es), folder %s%s" % (
            time.monotonic() - t0, s.launch_attempts, s.root, "" if s.keep else " (removed)"))
        codes = dict(s.exit_codes())
        for n, cmd in enumerate(a.commands, 1):
            print("%-30s exit code %s" % (cmd, codes.get("C%d" % n, "(none)")))
            if a.stdout:
                p = s.path("OUT%d.TXT" % n)
                if p.exists():
                    out = s.read_text(p.name)
                    sys.stdout.write(out if out.endswith("\n") or not out else out + "\n")
        return 0


if __name__ == "__main__":
    sys.exit(_cli())

