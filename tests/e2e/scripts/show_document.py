#!/usr/bin/env python3
"""Show a document executable in DOSBox.

With a display (DISPLAY set and reachable) DOSBox opens a window there: the
keys typed into it go to the viewer, and this waits until DOSBox ends (Esc
ends the viewer, and DOSBox with it). A picture taken with Ctrl+F5 in the
window is kept as the capture.

Without one, DOSBox runs on a private Xvfb display: this waits until the
first page has settled, keeps DOSBox's own capture of it, presses Esc and
waits for the end.

Either way it prints where the capture is and the viewer's exit code, and
exits with 0 only when the viewer ended with exit code 0.
"""

import argparse
import os
import shutil
import subprocess
import sys
import time
from pathlib import Path
from typing import Optional

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))  # tests/e2e: the harness, the fixtures

import harness as h  # noqa: E402

# Sizes of DOSBox's capture of the viewer's graphics mode per machine; a
# text screen (before the mode is set) has another size, except on EGA.
GRAPHICS_SIZES = {
    "cga": {(640, 400)},
    "ega": {(640, 350)},
    "hercules": {(640, 392), (640, 408)},
}
VGA_SIZE = {(640, 480)}
WINDOW_HOURS = 24  # how long a window may stay open before DOSBox is ended


class UserDisplay:
    """The display the user sits at, in the place of the harness's Xvfb."""

    def __init__(self, display: str):
        self.display = display

    def env(self, base: Optional[dict] = None) -> dict:
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        return env

    def stop(self) -> None:
        pass


def reachable_display() -> Optional[str]:
    display = os.environ.get("DISPLAY")
    if not display or not shutil.which("xdotool"):
        return None
    try:
        done = subprocess.run(["xdotool", "getdisplaygeometry"], stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return display if done.returncode == 0 else None


def dos_name(path: Path) -> str:
    """The document's name on C:, in 8.3 form."""
    stem = "".join(c for c in path.stem.upper() if c.isalnum() or c in "_-")[:8] or "DOC"
    return stem + ".EXE"


def looks_like_page(image: h.Image, machine: str) -> bool:
    """The viewer's graphics mode with something drawn."""
    if image.size not in GRAPHICS_SIZES.get(machine, VGA_SIZE):
        return False
    return len(set(image.rows)) > 1


def first_page(session: h.DosboxSession, name: str, timeout: float) -> h.Screen:
    deadline = time.monotonic() + timeout
    while True:
        shot = session.wait_stable(program=name, timeout=max(1.0, deadline - time.monotonic()))
        if looks_like_page(shot.image, session.machine):
            return shot
        if time.monotonic() >= deadline:
            raise h.HarnessTimeout("no page shown within %.0fs (last screen %dx%d)"
                                   % ((timeout,) + shot.image.size))
        time.sleep(0.2)


def report(capture: Optional[Path], code: Optional[int]) -> int:
    print("DOSBox:     %s" % (capture if capture else "no capture (Ctrl+F5 in the window takes one)"))
    print("Exit code:  %s" % ("none recorded (DOSBox was closed)" if code is None else code))
    return 0 if code == 0 else 1


def recorded_code(session: h.DosboxSession) -> Optional[int]:
    codes = [c for tag, c in session.exit_codes() if tag.lower() == "doc"]
    return codes[-1] if codes else None


def show_in_window(doc: Path, display: str, machine: str, capture: Path) -> int:
    name = dos_name(doc)
    with h.DosboxSession(machine, xvfb=UserDisplay(display), timeout=WINDOW_HOURS * 3600,
                         name="show") as s:
        s.add_file(doc, name)
        s.start(h.dos_run(name, tag="doc"))
        print("DOSBox shows %s in a window on %s; Esc ends it (Ctrl+F5 takes a picture)."
              % (doc.name, display), flush=True)
        s.wait_exit()
        pictures = sorted(s.captures_dir.glob("*.png"), key=lambda p: p.stat().st_mtime)
        kept = None
        if pictures:
            shutil.copyfile(pictures[-1], capture)
            kept = capture
        return report(kept, recorded_code(s))


def show_headless(doc: Path, machine: str, capture: Path, timeout: float) -> int:
    name = dos_name(doc)
    with h.DosboxSession(machine, timeout=timeout + 30, name="show") as s:
        s.add_file(doc, name)
        s.start(h.dos_run(name, tag="doc"))
        shot = first_page(s, name, timeout)
        shutil.copyfile(shot.path, capture)
        s.send_keys("Escape")
        s.wait_exit(timeout)
        return report(capture, recorded_code(s))


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("document", type=Path, help="the document executable")
    ap.add_argument("--machine", default="vgaonly", choices=h.MACHINES,
                    help="DOSBox machine (default vgaonly)")
    ap.add_argument("--capture", type=Path,
                    help="where to keep DOSBox's capture (default: DOC-dosbox.png beside DOC)")
    ap.add_argument("--headless", action="store_true",
                    help="use a private display even where one is there")
    ap.add_argument("--timeout", type=float, default=120.0,
                    help="seconds a headless run may take (default 120)")
    a = ap.parse_args(argv)
    doc = a.document.resolve()
    if not doc.is_file():
        ap.error("%s: no such file" % a.document)
    capture = (a.capture or doc.with_name(doc.stem + "-dosbox.png")).resolve()
    display = None if a.headless else reachable_display()
    try:
        if display:
            return show_in_window(doc, display, a.machine, capture)
        return show_headless(doc, a.machine, capture, a.timeout)
    except h.HarnessError as e:
        print("show_document: %s" % e, file=sys.stderr)
        return 1


if __name__ == "__main__":
    sys.exit(main())
