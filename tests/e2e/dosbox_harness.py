#!/usr/bin/env python3
"""Run DOS programs in DOSBox on a private headless X display and observe them.

Everything here uses the Python standard library only, plus the external
programs ``Xvfb``, ``dosbox`` and ``xdotool``.

Typical use from a test::

    with DosboxSession("ega") as s:
        s.add_file(build_dir() / "dos" / "viewstub110.exe", "VIEW.EXE")
        s.start(dos_run("VIEW.EXE /E", tag="view"))
        s.wait_stable(expected="page1.png")        # screen drawn and settled
        s.send_keys("Next")
        s.wait_stable(expected="page2.png")
        s.send_keys("Escape")
        s.wait_exit()
        assert s.exit_code("view") == 0

Every session has its own temporary folder (mounted as C:, plus captures,
config and log) and its own Xvfb display, so sessions can run in parallel in
one process (threads) or across processes (ctest -j).

The DOS exit code is recovered with RC.BAT, a batch file the session puts on
C:; ``dos_run`` adds ``CALL RC.BAT TAG`` right after the program, which
appends ``RC=n TAG`` to C:\\RC.TXT.  Standard output (handle 1 only) is kept
with ``dos_run(..., stdout="OUT.TXT")``.

DOSBox 0.74 quirks this works around:
- Xvfb runs with -noreset: otherwise a client connecting while the server
  resets after its last client left fails with "Couldn't open X11 display".
  Launches failing that way are retried anyway.
- ctrl+F5 before DOSBox runs DOS, or during a video mode switch, can crash it
  (libpng "Image width is zero", SIGABRT, a 0-byte PNG) or reach the program
  as F5.  Captures are therefore only taken once the title shows the CPU
  speed and the window has settled (watched through the X frame buffer).
- The shell opens a redirection before it evaluates IF: ``IF ... ECHO x > F``
  truncates F even when the condition is false.
- A program named like a shell command (PATH.COM) never runs: the command does.

Environment: E2E_KEEP=1 keeps every session folder (failed waits keep
theirs anyway), E2E_TMPDIR puts them elsewhere, E2E_BUILD_DIR names the
build folder, E2E_DOSBOX / E2E_XVFB / E2E_XDOTOOL override the programs.
"""

from __future__ import annotations

import argparse
import atexit
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import weakref
import zlib
from dataclasses import dataclass
from pathlib import Path
from typing import Iterable, List, Optional, Sequence, Tuple, Union

__all__ = [
    "HarnessError", "DisplayError", "HarnessTimeout", "ProgramEnded",
    "ScreenMismatch", "PngError",
    "Image", "read_png", "write_png", "png_is_complete",
    "EGA_PALETTE", "MONO_PALETTE", "palette_for_machine", "to_indices",
    "Mismatch", "Comparison", "compare_images",
    "Xvfb", "DosboxSession", "Screen", "RunResult", "run_dos",
    "dos_run", "rc_batch", "make_config", "build_dir", "MACHINES",
]

PathLike = Union[str, os.PathLike]
RGB = Tuple[int, int, int]


# --------------------------------------------------------------------------
# Errors

class HarnessError(Exception):
    """Anything that went wrong while driving DOSBox."""


class DisplayError(HarnessError):
    """Xvfb did not come up, or DOSBox could not open the display after retries."""


class HarnessTimeout(HarnessError, TimeoutError):
    """A wait condition did not come true before its deadline."""


class ProgramEnded(HarnessError):
    """DOSBox ended while the harness still expected it to run."""


class ScreenMismatch(HarnessTimeout):
    """The screen did not become equal to the expected picture in time."""

    def __init__(self, message: str, comparison: Optional["Comparison"] = None,
                 capture: Optional[Path] = None):
        super().__init__(message)
        self.comparison = comparison
        self.capture = capture


class PngError(HarnessError, ValueError):
    """A PNG file could not be decoded (or uses a feature not supported here)."""


# --------------------------------------------------------------------------
# Pictures

class Image:
    """An RGB picture: ``rows[y]`` is a bytes object of 3 * width bytes."""

    __slots__ = ("width", "height", "rows")

    def __init__(self, width: int, height: int, rows: Sequence[bytes]):
        if len(rows) != height or any(len(r) != 3 * width for r in rows):
            raise ValueError("rows do not match %dx%d" % (width, height))
        self.width = width
        self.height = height
        self.rows = [bytes(r) for r in rows]

    @classmethod
    def solid(cls, width: int, height: int, color: RGB = (0, 0, 0)) -> "Image":
        row = bytes(color) * width
        return cls(width, height, [row] * height)

    @classmethod
    def from_indices(cls, width: int, height: int, index_rows: Sequence[Sequence[int]],
                     palette: Sequence[RGB]) -> "Image":
        """Build a picture from rows of palette indices."""
        tables = []
        for ch in range(3):
            t = bytearray(256)
            for i, c in enumerate(palette[:256]):
                t[i] = c[ch]
            tables.append(bytes(t))
        rows = []
        for r in index_rows:
            r = bytes(r)
            if len(r) != width:
                raise ValueError("index row of %d pixels, expected %d" % (len(r), width))
            rows.append(_interleave3(r.translate(tables[0]), r.translate(tables[1]),
                                     r.translate(tables[2])))
        return cls(width, height, rows)

    @property
    def size(self) -> Tuple[int, int]:
        return (self.width, self.height)

    def pixel(self, x: int, y: int) -> RGB:
        r = self.rows[y]
        return (r[3 * x], r[3 * x + 1], r[3 * x + 2])

    def colors(self) -> set:
        """The set of distinct colours (r, g, b) used."""
        out = set()
        for r in set(self.rows):
            out.update(zip(r[0::3], r[1::3], r[2::3]))
        return out

    def __eq__(self, other) -> bool:
        return (isinstance(other, Image) and self.size == other.size
                and self.rows == other.rows)

    def __ne__(self, other) -> bool:
        return not self.__eq__(other)

    __hash__ = None  # mutable-ish container semantics; compare with ==

    def __repr__(self) -> str:
        return "Image(%dx%d)" % (self.width, self.height)


def _interleave3(a: bytes, b: bytes, c: bytes) -> bytes:
    out = bytearray(3 * len(a))
    out[0::3] = a
    out[1::3] = b
    out[2::3] = c
    return bytes(out)


# ---- PNG decoding

_PNG_SIG = b"\x89PNG\r\n\x1a\n"
_IEND = b"\x00\x00\x00\x00IEND\xaeB`\x82"
_CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
_DEPTHS = {0: (1, 2, 4, 8), 2: (8,), 3: (1, 2, 4, 8), 4: (8,), 6: (8,)}


def png_is_complete(data: bytes) -> bool:
    """True when ``data`` looks like a whole PNG file (signature and IEND at the end)."""
    return len(data) >= 57 and data.startswith(_PNG_SIG) and data.endswith(_IEND)


def _add_bytes(a: bytes, b: bytes) -> bytes:
    """Bytewise (a + b) mod 256 without a Python loop (carry-free big-int add)."""
    n = len(a)
    if n == 0:
        return b""
    x = int.from_bytes(a, "little")
    y = int.from_bytes(b, "little")
    low = int.from_bytes(b"\x7f" * n, "little")
    high = int.from_bytes(b"\x80" * n, "little")
    s = ((x & low) + (y & low)) ^ ((x ^ y) & high)
    return s.to_bytes(n, "little")


def _unfilter(raw: bytes, height: int, stride: int, bpp: int) -> List[bytes]:
    rows = []
    prev = bytes(stride)
    pos = 0
    if len(raw) < height * (stride + 1):
        raise PngError("image data too short: %d bytes for %d rows of %d"
                       % (len(raw), height, stride))
    for _ in range(height):
        ft = raw[pos]
        line = raw[pos + 1:pos + 1 + stride]
        pos += stride + 1
        if ft == 0:
            cur = bytes(line)
        elif ft == 1:  # Sub
            c = bytearray(line)
            for i in range(bpp, stride):
                c[i] = (c[i] + c[i - bpp]) & 0xFF
            cur = bytes(c)
        elif ft == 2:  # Up
            cur = _add_bytes(line, prev)
        elif ft == 3:  # Average
            c = bytearray(line)
            for i in range(stride):
                left = c[i - bpp] if i >= bpp else 0
                c[i] = (c[i] + ((left + prev[i]) >> 1)) & 0xFF
            cur = bytes(c)
        elif ft == 4:  # Paeth
            c = bytearray(line)
            for i in range(stride):
                if i >= bpp:
                    a = c[i - bpp]
                    cc = prev[i - bpp]
                else:
                    a = cc = 0
                b = prev[i]
                p = a + b - cc
                pa = abs(p - a)
                pb = abs(p - b)
                pc = abs(p - cc)
                if pa <= pb and pa <= pc:
                    pred = a
                elif pb <= pc:
                    pred = b
                else:
                    pred = cc
                c[i] = (c[i] + pred) & 0xFF
            cur = bytes(c)
        else:
            raise PngError("unknown PNG filter type %d" % ft)
        rows.append(cur)
        prev = cur
    return rows


_UNPACK_CACHE: dict = {}


def _unpack_table(depth: int) -> List[bytes]:
    """For bit depth < 8: byte value -> bytes of the samples it holds, MSB first."""
    t = _UNPACK_CACHE.get(depth)
    if t is None:
        per = 8 // depth
        mask = (1 << depth) - 1
        t = [bytes((v >> (8 - depth * (k + 1))) & mask for k in range(per))
             for v in range(256)]
        _UNPACK_CACHE[depth] = t
    return t


def read_png(src: Union[PathLike, bytes]) -> Image:
    """Decode a PNG (colour types 0, 2, 3, 4, 6; bit depth 8, or 1/2/4 for 0 and 3)."""
    data = src if isinstance(src, (bytes, bytearray)) else Path(src).read_bytes()
    name = "<bytes>" if isinstance(src, (bytes, bytearray)) else str(src)
    if not data.startswith(_PNG_SIG):
        raise PngError("%s: not a PNG file" % name)
    pos = 8
    ihdr = None
    palette: List[RGB] = []
    idat = []
    seen_end = False
    while pos + 8 <= len(data):
        length, ctype = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc_bytes = data[pos + 8 + length:pos + 12 + length]
        if len(body) != length or len(crc_bytes) != 4:
            raise PngError("%s: truncated %r chunk" % (name, ctype))
        if zlib.crc32(ctype + body) & 0xFFFFFFFF != struct.unpack(">I", crc_bytes)[0]:
            raise PngError("%s: CRC error in %r chunk" % (name, ctype))
        pos += 12 + length
        if ctype == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif ctype == b"PLTE":
            palette = [tuple(body[i:i + 3]) for i in range(0, len(body) - 2, 3)]
        elif ctype == b"IDAT":
            idat.append(body)
        elif ctype == b"IEND":
            seen_end = True
            break
    if ihdr is None:
        raise PngError("%s: no IHDR chunk" % name)
    if not seen_end:
        raise PngError("%s: truncated (no IEND chunk)" % name)
    width, height, depth, color, comp, filt, interlace = ihdr
    if interlace:
        raise PngError("%s: interlaced (Adam7) PNGs are not supported; "
                       "write it non-interlaced" % name)
    if comp != 0 or filt != 0:
        raise PngError("%s: unknown compression/filter method" % name)
    if color not in _CHANNELS:
        raise PngError("%s: unknown colour type %d" % (name, color))
    if depth not in _DEPTHS[color]:
        raise PngError("%s: bit depth %d with colour type %d is not supported"
                       % (name, depth, color))
    if color == 3 and not palette:
        raise PngError("%s: palettised PNG without PLTE" % name)
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise PngError("%s: bad image data: %s" % (name, e)) from None
    channels = _CHANNELS[color]
    bits = depth * channels
    stride = (width * bits + 7) // 8
    bpp = max(1, bits // 8)
    frows = _unfilter(raw, height, stride, bpp)

    rows: List[bytes] = []
    if color in (0, 3):
        if depth < 8:
            table = _unpack_table(depth)
            frows = [b"".join(table[v] for v in r)[:width] for r in frows]
        if color == 0:
            scale = 255 // ((1 << depth) - 1)
            gray = bytes(min(255, v * scale) for v in range(256))
            for r in frows:
                g = r.translate(gray)
                rows.append(_interleave3(g, g, g))
        else:
            pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
            tabs = [bytes(c[ch] for c in pal[:256]) for ch in range(3)]
            for r in frows:
                rows.append(_interleave3(r.translate(tabs[0]), r.translate(tabs[1]),
                                         r.translate(tabs[2])))
    elif color == 2:
        rows = frows
    elif color == 4:
        for r in frows:
            g = r[0::2]
            rows.append(_interleave3(g, g, g))
    else:  # 6: RGBA, alpha dropped
        for r in frows:
            rows.append(_interleave3(r[0::4], r[1::4], r[2::4]))
    return Image(width, height, rows)


# ---- PNG encoding

def _chunk(ctype: bytes, body: bytes) -> bytes:
    return (struct.pack(">I", len(body)) + ctype + body
            + struct.pack(">I", zlib.crc32(ctype + body) & 0xFFFFFFFF))


def write_png(dest: PathLike, image: Image) -> Path:
    """Write ``image`` as an 8-bit RGB PNG (filter 0). Returns the path."""
    dest = Path(dest)
    raw = b"".join(b"\x00" + r for r in image.rows)
    data = (_PNG_SIG
            + _chunk(b"IHDR", struct.pack(">IIBBBBB", image.width, image.height, 8, 2, 0, 0, 0))
            + _chunk(b"IDAT", zlib.compress(raw, 6))
            + _chunk(b"IEND", b""))
    tmp = dest.with_name(dest.name + ".tmp")
    tmp.write_bytes(data)
    os.replace(tmp, dest)
    return dest


# --------------------------------------------------------------------------
# Comparing pictures

def _ega_palette() -> List[RGB]:
    out = []
    for i in range(16):
        intensity = 0x55 if i & 8 else 0
        r = (0xAA if i & 4 else 0) + intensity
        g = (0xAA if i & 2 else 0) + intensity
        b = (0xAA if i & 1 else 0) + intensity
        if i == 6:
            g = 0x55  # brown
        out.append((r, g, b))
    return out


#: The 16 default EGA/VGA text colours, index = colour number.
EGA_PALETTE: List[RGB] = _ega_palette()
#: Unlit / lit, for CGA and Hercules: (170,170,170) and white both count as lit.
MONO_PALETTE: List[RGB] = [(0, 0, 0), (255, 255, 255)]

#: Values of DOSBox's machine= setting in 0.74.
MACHINES = ("hercules", "cga", "tandy", "pcjr", "ega", "vgaonly", "svga_s3",
            "svga_et3000", "svga_et4000", "svga_paradise", "vesa_nolfb", "vesa_oldvbe")


def palette_for_machine(machine: str) -> List[RGB]:
    """The palette a capture of ``machine`` is compared by: mono for CGA/Hercules."""
    return MONO_PALETTE if machine in ("cga", "hercules") else EGA_PALETTE


class _Nearest(dict):
    def __init__(self, palette: Sequence[RGB]):
        super().__init__()
        self.palette = [tuple(c) for c in palette]

    def __missing__(self, key):
        r, g, b = key
        best = min(range(len(self.palette)),
                   key=lambda i: ((r - self.palette[i][0]) ** 2
                                  + (g - self.palette[i][1]) ** 2
                                  + (b - self.palette[i][2]) ** 2, i))
        self[key] = best
        return best


def to_indices(image: Image, palette: Sequence[RGB]) -> List[bytes]:
    """Map every pixel to the index of the nearest palette colour (ties: lower index)."""
    if not 0 < len(palette) <= 256:
        raise ValueError("palette must have 1 to 256 colours")
    near = _Nearest(palette)
    seen: dict = {}
    out = []
    for r in image.rows:
        m = seen.get(r)
        if m is None:
            m = bytes(map(near.__getitem__, zip(r[0::3], r[1::3], r[2::3])))
            seen[r] = m
        out.append(m)
    return out


@dataclass
class Mismatch:
    """One differing pixel: (x, y) in expected coordinates, (ax, ay) in the capture."""
    x: int
    y: int
    ax: int
    ay: int
    actual: object
    expected: object

    def __str__(self) -> str:
        return "(%d,%d) got %s want %s" % (self.x, self.y, self.actual, self.expected)


@dataclass
class Comparison:
    equal: bool
    differing: Optional[int]          # pixels (expected coordinates); None if sizes do not fit
    first: List[Mismatch]
    scale: Optional[Tuple[int, int]]  # capture pixels per expected pixel (x, y)
    actual_size: Tuple[int, int]
    expected_size: Tuple[int, int]
    diff_path: Optional[Path] = None
    expected_path: Optional[Path] = None

    def __bool__(self) -> bool:
        return self.equal

    @property
    def message(self) -> str:
        if self.equal:
            return "pictures equal (%dx%d, scale %dx%d)" % (
                self.expected_size + self.scale)
        if self.differing is None:
            return "capture is %dx%d, expected %dx%d (no integer scale fits)" % (
                self.actual_size + self.expected_size)
        s = "%d pixel(s) differ (capture %dx%d, expected %dx%d, scale %dx%d); first: %s" % (
            (self.differing,) + self.actual_size + self.expected_size + self.scale
            + ("; ".join(str(m) for m in self.first),))
        if self.diff_path:
            s += "; diff: %s" % self.diff_path
        if self.expected_path:
            s += "; expected: %s" % self.expected_path
        return s

    def __str__(self) -> str:
        return self.message


def _as_image(x: Union[Image, PathLike]) -> Image:
    return x if isinstance(x, Image) else read_png(x)


def compare_images(actual: Union[Image, PathLike], expected: Union[Image, PathLike],
                   palette: Optional[Sequence[RGB]] = EGA_PALETTE, *,
                   diff_path: Optional[PathLike] = None, write_diff: bool = True,
                   max_report: int = 10) -> Comparison:
    """Compare a capture with an expected picture.

    Both are mapped to palette indices by nearest colour (``palette=None``:
    exact RGB).  The capture may be an integer multiple of the expected size
    in each direction (CGA 640x400 vs 640x200: every line doubled); then each
    expected pixel must match every capture pixel of its block.  On a
    difference a diff PNG is written to ``diff_path`` (default: next to the
    capture, NAME.diff.png) and, when the expected picture came from memory,
    the expected picture as NAME.expected.png.
    """
    a_img = _as_image(actual)
    e_img = _as_image(expected)
    asize, esize = a_img.size, e_img.size
    if (esize[0] == 0 or esize[1] == 0 or asize[0] % esize[0] or asize[1] % esize[1]):
        return Comparison(False, None, [], None, asize, esize)
    sx, sy = asize[0] // esize[0], asize[1] // esize[1]

    if palette is None:
        unit = 3
        a_rows, e_rows = a_img.rows, e_img.rows
    else:
        unit = 1
        a_rows, e_rows = to_indices(a_img, palette), to_indices(e_img, palette)

    def widen(row: bytes) -> bytes:
        if sx == 1:
            return row
        return b"".join(row[i:i + unit] * sx for i in range(0, len(row), unit))

    def value(row: bytes, i: int):
        return tuple(row[i * unit:(i + 1) * unit]) if unit == 3 else row[i]

    differing = 0
    first: List[Mismatch] = []
    bad_rows = []  # (actual row index, set of differing actual x)
    wide_cache: dict = {}
    for ey in range(esize[1]):
        erow = e_rows[ey]
        wide = wide_cache.get(erow)
        if wide is None:
            wide = wide_cache[erow] = widen(erow)
        bad_ex = {}
        for k in range(sy):
            ay = ey * sy + k
            arow = a_rows[ay]
            if arow == wide:
                continue
            bad_ax = []
            for ax in range(asize[0]):
                if arow[ax * unit:(ax + 1) * unit] != wide[ax * unit:(ax + 1) * unit]:
                    bad_ax.append(ax)
                    ex = ax // sx
                    if ex not in bad_ex:
                        bad_ex[ex] = (ax, ay, value(arow, ax))
            bad_rows.append((ay, bad_ax))
        if bad_ex:
            differing += len(bad_ex)
            for ex in sorted(bad_ex):
                if len(first) >= max_report:
                    break
                ax, ay, av = bad_ex[ex]
                first.append(Mismatch(ex, ey, ax, ay, av, value(erow, ex)))

    result = Comparison(differing == 0, differing, first, (sx, sy), asize, esize)
    if differing and write_diff:
        if diff_path is None and not isinstance(actual, Image):
            p = Path(actual)
            diff_path = p.with_name(p.stem + ".diff.png")
            if isinstance(expected, Image):
                result.expected_path = write_png(p.with_name(p.stem + ".expected.png"), e_img)
        if diff_path is not None:
            result.diff_path = write_png(diff_path, _diff_image(a_img, bad_rows))
    return result


def _diff_image(actual: Image, bad_rows) -> Image:
    """The capture in dim grey, differing pixels in pure red."""
    grey: dict = {}
    rows = []
    for r in actual.rows:
        g = grey.get(r)
        if g is None:
            g = bytes((r[i] * 77 + r[i + 1] * 150 + r[i + 2] * 29) // 512
                      for i in range(0, len(r), 3))
            g = grey[r] = _interleave3(g, g, g)
        rows.append(g)
    for ay, xs in bad_rows:
        row = bytearray(rows[ay])
        for ax in xs:
            row[3 * ax:3 * ax + 3] = b"\xff\x00\x00"
        rows[ay] = bytes(row)
    return Image(actual.width, actual.height, rows)


# --------------------------------------------------------------------------
# Small helpers

def build_dir() -> Path:
    """The CMake build folder: $E2E_BUILD_DIR, else <repo>/build."""
    env = os.environ.get("E2E_BUILD_DIR")
    if env:
        return Path(env)
    return Path(__file__).resolve().parents[2] / "build"


def _tool(name: str, env_var: str) -> str:
    path = os.environ.get(env_var) or shutil.which(name)
    if not path:
        raise HarnessError("%s not found (install it, or set %s)" % (name, env_var))
    return path


def _wait_until(pred, timeout: float, interval: float = 0.05, what: str = "condition"):
    """Poll ``pred`` until it returns a true value; that value is returned."""
    deadline = time.monotonic() + timeout
    while True:
        v = pred()
        if v:
            return v
        if time.monotonic() >= deadline:
            raise HarnessTimeout("timed out after %.1fs waiting for %s" % (timeout, what))
        time.sleep(interval)


_TAG_RE = re.compile(r"^[A-Za-z0-9_]{0,16}$")


def dos_run(cmdline: str, tag: str = "", stdout: Optional[str] = None) -> List[str]:
    """Autoexec lines: run ``cmdline`` (stdout to the DOS file ``stdout``), then record its exit code under ``tag``."""
    if not _TAG_RE.match(tag):
        raise ValueError("tag must be up to 16 letters, digits or _: %r" % tag)
    line = cmdline if stdout is None else "%s > %s" % (cmdline, stdout)
    return [line, ("CALL RC.BAT %s" % tag).rstrip()]


RC_BAT = "RC.BAT"
RC_TXT = "RC.TXT"


def rc_batch(result_file: str = RC_TXT) -> str:
    """Text of RC.BAT: appends 'RC=n %1' to ``result_file`` for the exact ERRORLEVEL n."""
    lines = ["@ECHO OFF"]
    for n in range(255, 0, -1):
        lines.append("IF ERRORLEVEL %d GOTO R%d" % (n, n))
    lines.append("GOTO R0")
    for n in range(255, -1, -1):
        # A space before >> keeps "RC=n" apart from the redirection.
        lines += [":R%d" % n, "ECHO RC=%d %%1 >>%s" % (n, result_file), "GOTO END"]
    lines.append(":END")
    return "\r\n".join(lines) + "\r\n"


_RC_LINE = re.compile(r"RC=(\d+)[ \t]*(\S*)")


def make_config(*, machine: str, drive_c: PathLike, captures: PathLike,
                autoexec: Sequence[str], cycles: Union[int, str] = "max",
                core: str = "normal", memsize: int = 16,
                extra: Optional[dict] = None) -> str:
    """The DOSBox config text. ``extra``: {section: {key: value}} overrides."""
    if machine not in MACHINES:
        raise ValueError("unknown machine %r (one of %s)" % (machine, ", ".join(MACHINES)))
    if isinstance(cycles, int):
        cycles_s = "fixed %d" % cycles
    else:
        cycles_s = str(cycles)
    for p in (drive_c, captures):
        if re.search(r'[\s"]', str(p)):
            raise ValueError("DOSBox paths must not contain blanks or quotes: %s" % p)
    sections = {
        "sdl": {"fullscreen": "false", "output": "surface", "autolock": "false",
                "waitonerror": "false", "usescancodes": "true"},
        "dosbox": {"machine": machine, "captures": str(captures), "memsize": str(memsize)},
        "render": {"frameskip": "0", "aspect": "false"},
        "cpu": {"core": core, "cycles": cycles_s},
        "mixer": {"nosound": "true"},
        "sblaster": {"sbtype": "none"},
        "gus": {"gus": "false"},
        "speaker": {"pcspeaker": "false", "tandy": "off", "disney": "false"},
        "midi": {"mpu401": "none", "mididevice": "none"},
        "joystick": {"joysticktype": "none"},
        "dos": {"keyboardlayout": "none"},
        "serial": {"serial1": "disabled", "serial2": "disabled",
                   "serial3": "disabled", "serial4": "disabled"},
    }
    for sec, kv in (extra or {}).items():
        sections.setdefault(sec, {}).update({k: str(v) for k, v in kv.items()})
    out = []
    for sec, kv in sections.items():
        out.append("[%s]" % sec)
        out += ["%s=%s" % (k, v) for k, v in kv.items()]
        out.append("")
    # Quiet start: no mount message, a clear screen, the prompt on C:.
    lines = ["@ECHO OFF", "MOUNT C %s > NUL" % drive_c, "C:", "CLS"] + list(autoexec)
    if not lines[-1].strip().lower() == "exit":
        lines.append("exit")
    out.append("[autoexec]")
    out += lines
    return "\n".join(out) + "\n"


# --------------------------------------------------------------------------
# Xvfb

# Children run in sessions of their own (so killpg reaches all of them and a
# terminal's ^C does not hit them before the harness can clean up).  They are
# ended when the interpreter exits, also after SIGTERM (turned into
# KeyboardInterrupt when nobody else handles it), so an interrupted test run
# leaves no Xvfb or DOSBox behind.
_LIVE: "weakref.WeakSet" = weakref.WeakSet()


def _end_all_children() -> None:
    for owner in list(_LIVE):
        try:
            owner._end_processes()
        except Exception:
            pass


atexit.register(_end_all_children)
_sigterm_hooked = False


def _hook_sigterm() -> None:
    global _sigterm_hooked
    if _sigterm_hooked or threading.current_thread() is not threading.main_thread():
        return
    _sigterm_hooked = True
    if signal.getsignal(signal.SIGTERM) is signal.SIG_DFL:
        def on_term(signum, frame):
            signal.signal(signal.SIGTERM, signal.SIG_DFL)
            raise KeyboardInterrupt("SIGTERM")
        signal.signal(signal.SIGTERM, on_term)


def _kill_group(proc: subprocess.Popen, grace: float = 1.0) -> None:
    """End ``proc`` and its process group (it was started in a session of its own)."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(grace)
        return
    except subprocess.TimeoutExpired:
        pass
    try:
        os.killpg(proc.pid, signal.SIGKILL)
    except ProcessLookupError:
        pass
    proc.wait()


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
        xvfb = _tool("Xvfb", "E2E_XVFB")
        _hook_sigterm()
        _LIVE.add(self)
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
                _kill_group(proc)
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
        xdotool = _tool("xdotool", "E2E_XDOTOOL")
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
        _wait_until(ok, self.timeout, 0.05, "Xvfb %s to accept connections" % self.display)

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
            rows.append(_interleave3(px[2::bpp], px[1::bpp], px[0::bpp]))
        return Image(w, len(rows), rows)

    def _end_processes(self) -> None:
        self.stop()

    def stop(self) -> None:
        if self.proc is not None:
            _kill_group(self.proc)
            self.proc = None
        if self.fbdir is not None:
            shutil.rmtree(self.fbdir, ignore_errors=True)
            self.fbdir = None

    def __enter__(self) -> "Xvfb":
        return self.start()

    def __exit__(self, *exc) -> None:
        self.stop()


# --------------------------------------------------------------------------
# DOSBox session

#: Up to this many changed pixel rows between two looks count as "quiet"
#: (a blinking text cursor), when the window size stays the same.
QUIET_ROWS = 16


def _quiet(a, b) -> bool:
    (ga, ra, la), (gb, rb, lb) = a, b
    if ga != gb or len(ra) != len(rb):
        return False
    if ra == rb:
        return True
    changed = 0
    for off in range(0, len(ra), la):
        if ra[off:off + la] != rb[off:off + la]:
            changed += 1
            if changed > QUIET_ROWS:
                return False
    return True

_DISPLAY_FAILURE = re.compile(r"Couldn't open X11 display|Can't init SDL")


@dataclass
class Screen:
    """A capture: the PNG file, its pixels, and the comparison that accepted it (if any)."""
    path: Path
    image: Image
    comparison: Optional[Comparison] = None


@dataclass
class RunResult:
    exit_codes: List[Tuple[str, int]]   # (tag, code) in the order they were recorded
    files: dict                         # DOS file name -> bytes, for files new or changed on C:
    log: str
    returncode: Optional[int]

    @property
    def exit_code(self) -> int:
        if not self.exit_codes:
            raise HarnessError("no exit code recorded; DOSBox log:\n" + self.log[-2000:])
        return self.exit_codes[-1][1]

    def text(self, name: str, encoding: str = "cp437") -> str:
        return self.files[name.upper()].decode(encoding)


class DosboxSession:
    """One DOSBox run with its own folder and display. Use as a context manager.

    Folder layout (``root``): ``c/`` mounted as C: (holds RC.BAT), ``captures/``,
    ``home/`` (HOME for DOSBox), ``dosbox.conf`` and ``dosbox.log``.  The
    folder is removed on close unless ``keep`` is true, $E2E_KEEP is set, or a
    screen mismatch / timeout happened (then its path is in the error).
    """

    def __init__(self, machine: str = "vgaonly", *, cycles: Union[int, str] = "max",
                 core: str = "normal", memsize: int = 16, timeout: float = 120.0,
                 launch_tries: int = 5, extra_config: Optional[dict] = None,
                 xvfb: Optional[Xvfb] = None, keep: Optional[bool] = None,
                 key_delay: int = 30, dosbox: Optional[str] = None, name: str = "e2e"):
        if machine not in MACHINES:
            raise ValueError("unknown machine %r" % machine)
        self.machine = machine
        self.cycles = cycles
        self.core = core
        self.memsize = memsize
        self.timeout = timeout
        self.launch_tries = launch_tries
        self.extra_config = extra_config
        self.key_delay = key_delay
        self.keep = bool(os.environ.get("E2E_KEEP")) if keep is None else keep
        base = os.environ.get("E2E_TMPDIR") or None
        self.root = Path(tempfile.mkdtemp(prefix="dosbox-%s-" % name, dir=base))
        self.drive_c = self.root / "c"
        self.captures_dir = self.root / "captures"
        self.home = self.root / "home"
        for d in (self.drive_c, self.captures_dir, self.home):
            d.mkdir()
        self.conf_path = self.root / "dosbox.conf"
        self.log_path = self.root / "dosbox.log"
        (self.drive_c / RC_BAT).write_bytes(rc_batch().encode("ascii"))
        self._own_xvfb = xvfb is None
        self.xvfb = xvfb
        self.proc: Optional[subprocess.Popen] = None
        self.launch_attempts = 0
        self.timed_out = False
        self._window: Optional[str] = None
        self._emulating = False
        self._watchdog: Optional[threading.Timer] = None
        self._lock = threading.Lock()
        self._before: dict = {}
        self._xdotool = _tool("xdotool", "E2E_XDOTOOL")
        self._dosbox = dosbox or _tool("dosbox", "E2E_DOSBOX")

    # ---- files on C:

    def add_file(self, src: PathLike, dos_name: Optional[str] = None) -> Path:
        """Copy a host file onto C: (default name: its own, upper-cased)."""
        dest = self.drive_c / (dos_name or Path(src).name).upper()
        shutil.copyfile(src, dest)
        return dest

    def write_file(self, dos_name: str, data: Union[bytes, str]) -> Path:
        """Create a file on C: from bytes or text (text: CR LF line ends, cp437)."""
        if isinstance(data, str):
            data = data.replace("\r\n", "\n").replace("\n", "\r\n").encode("cp437")
        dest = self.drive_c / dos_name.upper()
        dest.write_bytes(data)
        return dest

    def path(self, dos_name: str) -> Path:
        """Host path of a file on C: (DOS names are matched case-insensitively)."""
        want = dos_name.replace("\\", "/").upper()
        direct = self.drive_c / dos_name
        if direct.exists():
            return direct
        for p in self.drive_c.rglob("*"):
            if str(p.relative_to(self.drive_c)).upper() == want:
                return p
        return self.drive_c / want

    def read_file(self, dos_name: str) -> bytes:
        return self.path(dos_name).read_bytes()

    def read_text(self, dos_name: str, encoding: str = "cp437") -> str:
        """A file on C: as text (CR LF → LF, a trailing ^Z dropped)."""
        t = self.read_file(dos_name).decode(encoding)
        return t.replace("\r\n", "\n").rstrip("\x1a")

    def output(self, dos_name: str = "OUT.TXT") -> str:
        """Standard output captured with dos_run(..., stdout=dos_name)."""
        return self.read_text(dos_name)

    # ---- the process

    @property
    def running(self) -> bool:
        return self.proc is not None and self.proc.poll() is None

    def log(self) -> str:
        try:
            return self.log_path.read_text(errors="replace")
        except FileNotFoundError:
            return ""

    def start(self, commands: Sequence[str]) -> "DosboxSession":
        """Launch DOSBox running ``commands`` (DOS lines) after C: is mounted; ``exit`` is appended."""
        if self.proc is not None:
            raise HarnessError("session already started")
        _hook_sigterm()
        _LIVE.add(self)
        if self.xvfb is None:
            self.xvfb = Xvfb().start()
        self.conf_path.write_text(make_config(
            machine=self.machine, drive_c=self.drive_c, captures=self.captures_dir,
            autoexec=commands, cycles=self.cycles, core=self.core,
            memsize=self.memsize, extra=self.extra_config))
        self._before = self._snapshot()
        env = self.xvfb.env()
        env.update(SDL_AUDIODRIVER="dummy", HOME=str(self.home))
        self._watchdog = threading.Timer(self.timeout, self._on_timeout)
        self._watchdog.daemon = True
        self._watchdog.start()
        for attempt in range(1, self.launch_tries + 1):
            self.launch_attempts = attempt
            with open(self.log_path, "ab") as log:
                log.write(b"--- launch %d\n" % attempt)
                log.flush()
                self.proc = subprocess.Popen(
                    [self._dosbox, "-conf", str(self.conf_path)], cwd=str(self.root),
                    env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT,
                    start_new_session=True)
            if self._await_launch():
                return self
            self.proc.wait()
            time.sleep(0.2 * attempt)
        raise DisplayError("DOSBox could not open display %s after %d tries; log:\n%s"
                           % (self.xvfb.display, self.launch_tries, self.log()[-2000:]))

    def _await_launch(self) -> bool:
        """False when DOSBox died failing to open the display; True once it runs (or ran)."""
        deadline = time.monotonic() + min(30.0, self.timeout)
        while time.monotonic() < deadline:
            if self.proc.poll() is not None:
                last = self.log().rsplit("--- launch", 1)[-1]
                return not _DISPLAY_FAILURE.search(last)
            if self._find_window():
                return True
            time.sleep(0.05)
        return True  # running without a window found yet; keys will look again

    def _on_timeout(self) -> None:
        if self.running:
            self.timed_out = True
            _kill_group(self.proc, grace=0.5)

    def wait_exit(self, timeout: Optional[float] = None) -> int:
        """Wait until DOSBox ends; returns its process exit status.

        On timeout, a last capture is attempted (kept in captures/), the process
        group is killed and HarnessTimeout is raised.
        """
        if self.proc is None:
            raise HarnessError("session not started")
        try:
            rc = self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            shot = None
            try:
                shot = self.capture(timeout=5)
            except HarnessError:
                pass
            _kill_group(self.proc)
            self.keep = True
            raise HarnessTimeout("DOSBox still running after %.1fs (last screen: %s, folder %s)"
                                 % (timeout, shot, self.root)) from None
        if self.timed_out:
            self.keep = True
            raise HarnessTimeout("DOSBox killed after the session timeout of %.1fs (folder %s)"
                                 % (self.timeout, self.root))
        return rc

    def _end_processes(self) -> None:
        self.close()

    def close(self) -> None:
        if self._watchdog is not None:
            self._watchdog.cancel()
        if self.proc is not None:
            _kill_group(self.proc)
        if self._own_xvfb and self.xvfb is not None:
            self.xvfb.stop()
        if not self.keep:
            shutil.rmtree(self.root, ignore_errors=True)

    def __enter__(self) -> "DosboxSession":
        return self

    def __exit__(self, *exc) -> None:
        self.close()

    # ---- exit codes and files written

    def exit_codes(self) -> List[Tuple[str, int]]:
        """All (tag, code) pairs recorded by RC.BAT so far, in order."""
        p = self.drive_c / RC_TXT
        if not p.exists():
            return []
        out = []
        for line in p.read_text(encoding="cp437", errors="replace").splitlines():
            m = _RC_LINE.search(line)
            if m:
                out.append((m.group(2), int(m.group(1))))
        return out

    def exit_code(self, tag: Optional[str] = None) -> int:
        """The exit code recorded under ``tag`` (default: the last one recorded)."""
        codes = self.exit_codes()
        if tag is not None:
            codes = [c for c in codes if c[0].lower() == tag.lower()]
        if not codes:
            raise HarnessError("no exit code recorded%s; DOSBox log:\n%s"
                               % ("" if tag is None else " for tag %r" % tag,
                                  self.log()[-2000:]))
        return codes[-1][1]

    def _snapshot(self) -> dict:
        out = {}
        for p in self.drive_c.rglob("*"):
            if p.is_file():
                st = p.stat()
                out[str(p.relative_to(self.drive_c)).upper()] = (st.st_mtime_ns, st.st_size)
        return out

    def changed_files(self) -> dict:
        """DOS name -> bytes for files on C: created or changed since start()."""
        now = self._snapshot()
        out = {}
        for name, stamp in now.items():
            if self._before.get(name) != stamp:
                out[name] = self.path(name).read_bytes()
        return out

    def wait_file(self, dos_name: str, timeout: float = 30.0, *,
                  changed_from: Optional[bytes] = None, contains: Optional[bytes] = None) -> Path:
        """Wait until a file on C: exists (and differs from ``changed_from`` / holds ``contains``)."""
        def ready():
            p = self.path(dos_name)
            if not p.exists():
                return None
            data = p.read_bytes()
            if changed_from is not None and data == changed_from:
                return None
            if contains is not None and contains not in data:
                return None
            return p

        def check():
            r = ready()
            if r is None and not self.running and self.proc is not None:
                r = ready()
                if r is None:
                    raise self._ended("before %s appeared" % dos_name)
            return r
        return _wait_until(check, timeout, 0.05, "C:\\%s" % dos_name)

    # ---- window and keys

    def _xdo(self, *args: str, timeout: float = 20.0) -> subprocess.CompletedProcess:
        return subprocess.run([self._xdotool, *args], env=self.xvfb.env(),
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=timeout)

    def _ended(self, what: str) -> ProgramEnded:
        rc = self.proc.returncode if self.proc is not None else None
        if rc is not None and rc < 0:
            try:
                how = "killed by %s" % signal.Signals(-rc).name
            except ValueError:
                how = "killed by signal %d" % -rc
        else:
            how = "exit status %s" % rc
        return ProgramEnded("DOSBox ended (%s) %s; folder %s; log:\n%s"
                            % (how, what, self.root, self.log()[-2000:]))

    def _check_running(self, what: str = "unexpectedly") -> None:
        if not self.running:
            self.keep = True
            raise self._ended(what)

    def _find_window(self) -> Optional[str]:
        for args in (("search", "--pid", str(self.proc.pid)), ("search", "--class", "dosbox")):
            try:
                r = self._xdo(*args, timeout=10)
            except subprocess.TimeoutExpired:
                continue
            ids = r.stdout.split()
            if ids:
                self._window = ids[-1]
                return self._window
        return None

    def window(self, timeout: float = 30.0) -> str:
        """The X window id of DOSBox (waits for it to appear)."""
        def find():
            self._check_running("while looking for its window")
            return self._window or self._find_window()
        return _wait_until(find, timeout, 0.05, "the DOSBox window")

    def title(self) -> str:
        """The DOSBox window title ("DOSBox 0.74-3, Cpu speed: ..., Program: NAME" once running)."""
        r = self._xdo("getwindowname", self.window(), timeout=10)
        if r.returncode != 0:
            self._window = None
            return ""
        return r.stdout.strip()

    def geometry(self) -> Optional[Tuple[int, int, int, int]]:
        """(x, y, width, height) of the DOSBox window on the screen, None if it is gone."""
        r = self._xdo("getwindowgeometry", "--shell", self.window(), timeout=10)
        if r.returncode != 0:
            self._window = None
            return None
        d = dict(line.split("=", 1) for line in r.stdout.split() if "=" in line)
        try:
            return (int(d["X"]), int(d["Y"]), int(d["WIDTH"]), int(d["HEIGHT"]))
        except (KeyError, ValueError):
            return None

    def wait_emulating(self, timeout: float = 60.0, program: Optional[str] = None) -> str:
        """Wait until DOSBox runs DOS (its title shows the CPU speed), or runs ``program``.

        Before that DOSBox is still setting up: a ctrl+F5 then can crash it
        (a 0x0 PNG) and keys can get lost.  Returns the title.
        """
        want = None if program is None else Path(program).stem.upper()[:8]

        def ok():
            self._check_running("while starting")
            t = self.title()
            if "Cpu speed" not in t:
                return None
            if want is not None and t.rsplit("Program:", 1)[-1].strip().upper() != want:
                return None
            return t
        if self._emulating and want is None:
            return ""
        t = _wait_until(ok, timeout, 0.05, "DOSBox to run %s" % (program or "DOS"))
        self._emulating = True
        return t

    def frame(self) -> Optional[Image]:
        """What the DOSBox window shows now, read from the X frame buffer (no keys sent).

        Scaled like the window (e.g. 320x200 modes doubled), so compare
        captures, not frames, with expected pictures.
        """
        geo = self.geometry()
        return None if geo is None else self.xvfb.read_image(*geo)

    def settle(self, timeout: float = 60.0, quiet: float = 0.25, *,
               program: Optional[str] = None, interval: float = 0.04) -> Tuple[int, int, int, int]:
        """Wait until DOSBox runs and its window has stayed the same for ``quiet`` seconds.

        The window is watched through the X frame buffer, so nothing is sent
        to DOSBox.  Quiet means: same window size, and no more than
        QUIET_ROWS pixel rows differ from the picture the quiet time began
        with (so a blinking cursor does not keep it from settling).  Screenshots are
        only safe on a settled window: ctrl+F5 during a video mode switch can
        crash DOSBox 0.74 or reach the DOS program as F5.
        """
        deadline = time.monotonic() + timeout
        self.wait_emulating(timeout, program)
        ref = None          # the picture the quiet period started with
        quiet_since = 0.0
        while True:
            self._check_running("while waiting for the screen to settle")
            now = time.monotonic()
            geo = self.geometry()
            cur = None
            if geo is not None:
                raw, bpp = self.xvfb.read_region(*geo)
                cur = (geo, raw, geo[2] * bpp)
            if cur is not None and ref is not None and _quiet(ref, cur):
                if now - quiet_since >= quiet:
                    return geo
            else:
                ref, quiet_since = cur, now
            if now >= deadline:
                raise HarnessTimeout("DOSBox window did not settle within %.1fs (folder %s)"
                                     % (timeout, self.root))
            time.sleep(interval)

    def _focused(self, action: Sequence[str], what: str) -> None:
        last = ""
        for _ in range(5):
            win = self.window()
            try:
                r = self._xdo("windowfocus", "--sync", win, *action)
            except subprocess.TimeoutExpired:
                last = "xdotool timed out"
                self._window = None
                continue
            if r.returncode == 0:
                return
            last = (r.stderr or r.stdout).strip()
            self._window = None  # window may have been recreated: search again
            if not self.running:
                break
            time.sleep(0.1)
        self._check_running("while sending %s" % what)
        raise HarnessError("could not send %s to DOSBox: %s" % (what, last))

    def send_keys(self, *keys: str, delay: Optional[int] = None) -> None:
        """Press keys (xdotool names: Down, Next, F1, Escape, shift+y ...) in order.

        Waits first until DOSBox runs DOS.  Send keys when the program is
        waiting for them (e.g. after wait_stable), not during a mode switch.
        """
        if not keys:
            return
        self.wait_emulating()
        with self._lock:
            self._focused(["key", "--delay", str(self.key_delay if delay is None else delay),
                           *keys], " ".join(keys))

    def type_text(self, text: str, *, enter: bool = True, delay: int = 100) -> None:
        """Type ``text`` as key presses (then Return, unless enter=False)."""
        self.wait_emulating()
        with self._lock:
            if text:
                self._focused(["type", "--delay", str(delay), "--", text], repr(text))
            if enter:
                self._focused(["key", "--delay", str(delay), "Return"], "Return")

    # ---- screenshots

    def capture(self, timeout: float = 20.0, *, settle: bool = True) -> Path:
        """Take a DOSBox screenshot (ctrl+F5) and return the new, complete PNG file.

        With ``settle`` (the default) it first waits until the window is
        settled (see settle()); pass settle=False only when you know no mode
        switch is under way.
        """
        deadline = time.monotonic() + timeout
        if settle:
            self.settle(timeout, quiet=0.15)
        else:
            self.wait_emulating(timeout)
        with self._lock:
            before = set(os.listdir(self.captures_dir))
            self._focused(["key", "--delay", str(self.key_delay), "ctrl+F5"], "ctrl+F5")

            def new_file():
                for n in sorted(set(os.listdir(self.captures_dir)) - before):
                    if n.lower().endswith(".png"):
                        p = self.captures_dir / n
                        try:
                            if png_is_complete(p.read_bytes()):
                                return p
                        except FileNotFoundError:
                            pass
                self._check_running("before the capture was written")
                return None
            return _wait_until(new_file, max(1.0, deadline - time.monotonic()), 0.02,
                               "a new capture")

    def screenshot(self, timeout: float = 20.0, *, settle: bool = True) -> Screen:
        """Capture and decode."""
        p = self.capture(timeout, settle=settle)
        return Screen(p, read_png(p))

    def wait_stable(self, expected: Union[None, Image, PathLike] = None, *,
                    palette: Optional[Sequence[RGB]] = None, exact: bool = False,
                    changed_from: Optional[Image] = None,
                    size: Optional[Tuple[int, int]] = None,
                    program: Optional[str] = None,
                    timeout: float = 60.0, quiet: float = 0.25) -> Screen:
        """Wait until the screen is ready: two consecutive captures identical (and equal ``expected``).

        Each round waits for a settled window (settle()), then takes two
        captures.  ``palette``: how ``expected`` is compared (default: by
        machine: EGA colours, or lit/unlit on CGA/Hercules); ``exact=True``
        compares RGB values.  ``changed_from``: the screen must differ from
        this picture (e.g. the capture before a key was sent).  ``size``: the
        capture must have this size.  ``program``: DOSBox must be running this
        program (title).  On timeout raises ScreenMismatch with the last
        comparison and keeps the session folder (captures, diff PNG).
        """
        if exact:
            palette = None
        elif palette is None:
            palette = palette_for_machine(self.machine)
        exp_img = None if expected is None else _as_image(expected)
        deadline = time.monotonic() + timeout
        last_cmp: Optional[Comparison] = None
        last_path: Optional[Path] = None
        why = "no capture yet"
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                break
            try:
                self.settle(left, quiet, program=program)
                first = self.capture(max(1.0, deadline - time.monotonic()), settle=False)
                second = self.capture(max(1.0, deadline - time.monotonic()), settle=False)
            except HarnessTimeout as e:
                why = str(e)
                break
            last_path = second
            a_bytes, b_bytes = first.read_bytes(), second.read_bytes()
            img = read_png(b_bytes)
            stable = a_bytes == b_bytes or read_png(a_bytes) == img
            if size is not None and img.size != tuple(size):
                why = "capture is %dx%d, want %dx%d" % (img.size + tuple(size))
            elif changed_from is not None and img == changed_from:
                why = "screen has not changed yet"
            elif not stable:
                why = "screen still changing"
            elif exp_img is None:
                return Screen(second, img)
            else:
                cmp = compare_images(img, exp_img, palette, write_diff=False)
                if cmp.equal:
                    return Screen(second, img, cmp)
                last_cmp = cmp
                why = "stable but not as expected: " + cmp.message
        self.keep = True
        if exp_img is not None and last_path is not None:
            last_cmp = compare_images(last_path, exp_img, palette)
            why = last_cmp.message
        raise ScreenMismatch("screen not ready after %.1fs: %s; last capture %s; folder %s"
                             % (timeout, why, last_path, self.root), last_cmp, last_path)

    wait_screen = wait_stable


def run_dos(files: Union[dict, Iterable[PathLike]], commands: Sequence[str],
            machine: str = "vgaonly", timeout: float = 60.0, **session_args) -> RunResult:
    """Run ``commands`` without interaction and collect exit codes and files written.

    ``files``: {DOS name: host path or bytes} or a list of host paths.
    """
    with DosboxSession(machine, timeout=timeout + 30, **session_args) as s:
        items = files.items() if isinstance(files, dict) else ((None, f) for f in files)
        for name, src in items:
            if isinstance(src, (bytes, bytearray)):
                s.write_file(name, bytes(src))
            else:
                s.add_file(src, name)
        s.start(commands)
        rc = s.wait_exit(timeout)
        return RunResult(s.exit_codes(), s.changed_files(), s.log(), rc)


# --------------------------------------------------------------------------
# Command line (manual use)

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
