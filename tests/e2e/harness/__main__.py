"""``python3 -m harness`` from tests/e2e: run DOS command lines in DOSBox,
compare two PNGs, or describe one."""

import argparse
import shutil
import sys
import time
from typing import Optional, Sequence

from . import (EGA_PALETTE, MACHINES, MONO_PALETTE, DosboxSession, compare_images, dos_run,
               read_png)


def _cli(argv: Optional[Sequence[str]] = None) -> int:
    ap = argparse.ArgumentParser(prog="harness", description=__doc__.split("\n\n")[0])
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

