"""The end-to-end harness, everything the tests use in one namespace
(``import harness as h``).

The pieces live in modules of their own: pictures.py (Image, the PNG reader
and writer), comparison.py (palettes, comparing a capture with an expected
picture), session.py (the session interface, exit codes, files),
processes.py (tools, waits, the children's end), xvfb.py and
dosbox_session.py (DOSBox 0.74 on a private X display), dosboxx_session.py
(DOSBox-X in node, ../node/dosboxx_runner.js). ``python3 -m harness`` (from
tests/e2e) for manual use: ``run`` DOS command lines in DOSBox, ``compare``
two PNGs, ``info`` on one."""

from __future__ import annotations

from .comparison import (EGA_PALETTE, MONO_PALETTE, Comparison, Mismatch, compare_images,
                         palette_for_machine, to_indices)
from .dosbox_session import MACHINES, QUIET_ROWS, DosboxSession, make_config, run_dos
from .dosboxx_session import DOSBOXX_MACHINES, DosboxXSession
from .errors import (DisplayError, HarnessError, HarnessTimeout, PngError, ProgramEnded,
                     ScreenMismatch)
from .pictures import Image, png_is_complete, read_png, write_png
from .session import (RC_BAT, RC_TXT, RunResult, Screen, Session, build_dir, dos_run,
                      rc_batch, run_in)
from .xvfb import Xvfb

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
