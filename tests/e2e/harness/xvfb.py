"""A private headless X server for DOSBox sessions, with its screen in a file."""

from __future__ import annotations

import os
import select
import shutil
import struct
import subprocess
import tempfile
import time
from pathlib import Path
from typing import Optional, Tuple

from .errors import DisplayError, HarnessError
from .pictures import Image, interleave3
from .processes import LIVE, hook_sigterm, kill_group, tool, wait_until


class Xvfb:
    """A private headless X server; picks a free display itself (-displayfd).

    ``-noreset`` matters: without it the server resets whenever its last
    client disconnects, and a client connecting during that reset fails
    with "Couldn't open X11 display".  The screen is kept in a file
    (``-fbdir``) so it can be read without talking to the X server.
    """

    def __init__(self, screen: str = "1024x768x24", timeout: float = 20.0, tries: int = 3):
        self.screen = screen
        self.timeout = timeout
        self.tries = tries
        self.proc: Optional[subprocess.Popen] = None
        self.number: Optional[int] = None
        self.fbdir: Optional[Path] = None

    @property
    def display(self) -> str:
        if self.number is None:
            raise HarnessError("Xvfb not started")
        return ":%d" % self.number

    def env(self, base: Optional[dict] = None) -> dict:
        env = dict(os.environ if base is None else base)
        env["DISPLAY"] = self.display
        env.pop("XAUTHORITY", None)
        return env

    def start(self) -> "Xvfb":
        xvfb = tool("Xvfb", "E2E_XVFB")
        hook_sigterm()
        LIVE.add(self)
        errors = []
        for _ in range(self.tries):
            self.fbdir = Path(tempfile.mkdtemp(prefix="xvfb-fb-",
                                               dir=os.environ.get("E2E_TMPDIR") or None))
            r, w = os.pipe()
            try:
                proc = subprocess.Popen(
                    [xvfb, "-displayfd", str(w), "-screen", "0", self.screen,
                     "-fbdir", str(self.fbdir), "-nolisten", "tcp", "-noreset", "-nocursor"],
                    pass_fds=(w,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                    stderr=subprocess.PIPE, start_new_session=True)
            finally:
                os.close(w)
            number = self._read_display(r, proc)
            os.close(r)
            if number is None:
                kill_group(proc)
                err = proc.stderr.read().decode(errors="replace")[-500:] if proc.stderr else ""
                errors.append(err.strip() or "no display number")
                shutil.rmtree(self.fbdir, ignore_errors=True)
                continue
            proc.stderr.close()
            proc.stderr = None
            self.proc, self.number = proc, number
            try:
                self._wait_ready()
            except HarnessError as e:
                self.stop()
                errors.append(str(e))
                continue
            return self
        raise DisplayError("Xvfb did not start: %s" % " | ".join(errors))

    def _read_display(self, fd: int, proc: subprocess.Popen) -> Optional[int]:
        deadline = time.monotonic() + self.timeout
        buf = b""
        while b"\n" not in buf:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([fd], [], [], min(left, 0.5))
            if ready:
                chunk = os.read(fd, 64)
                if not chunk:
                    return None
                buf += chunk
            elif proc.poll() is not None:
                return None
        try:
            return int(buf.strip())
        except ValueError:
            return None

    def _wait_ready(self) -> None:
        xdotool = tool("xdotool", "E2E_XDOTOOL")
        env = self.env()

        def ok():
            if self.proc.poll() is not None:
                raise HarnessError("Xvfb exited")
            try:
                return subprocess.run([xdotool, "getdisplaygeometry"], env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                      timeout=10).returncode == 0
            except subprocess.TimeoutExpired:
                return False
        wait_until(ok, self.timeout, 0.05, "Xvfb %s to accept connections" % self.display)

    def read_region(self, x: int, y: int, w: int, h: int) -> Tuple[bytes, int]:
        """Raw pixels of a screen rectangle from the frame buffer file: (bytes, bytes per pixel)."""
        with open(self.fbdir / "Xvfb_screen0", "rb") as f:
            head = f.read(100)
            fields = struct.unpack(">25I", head)
            header_size, bpp_bits, stride, ncolors = fields[0], fields[11], fields[12], fields[19]
            sw, sh = fields[4], fields[5]
            if bpp_bits not in (24, 32):
                raise HarnessError("unexpected frame buffer format: %d bits per pixel" % bpp_bits)
            bpp = bpp_bits // 8
            x0, y0 = max(0, x), max(0, y)
            x1, y1 = min(sw, x + w), min(sh, y + h)
            if x1 <= x0 or y1 <= y0:
                return b"", bpp
            base = header_size + 12 * ncolors
            f.seek(base + y0 * stride)
            block = f.read((y1 - y0) * stride)
        a, b = x0 * bpp, x1 * bpp
        return b"".join(block[r * stride + a:r * stride + b] for r in range(y1 - y0)), bpp

    def read_image(self, x: int, y: int, w: int, h: int) -> Image:
        """A screen rectangle as an Image (what the X server shows, not a DOSBox capture)."""
        raw, bpp = self.read_region(x, y, w, h)
        rows = []
        line = w * bpp
        for r in range(len(raw) // line if line else 0):
            px = raw[r * line:(r + 1) * line]
            rows.append(interleave3(px[2::bpp], px[1::bpp], px[0::bpp]))
        return Image(w, len(rows), rows)

    def end_processes(self) -> None:
        self.stop()

    def stop(self) -> None:
        if self.proc is not None:
            kill_group(self.proc)
            self.proc = None
        if self.fbdir is not None:
            shutil.rmtree(self.fbdir, ignore_errors=True)
            self.fbdir = None

    def __enter__(self) -> "Xvfb":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()
