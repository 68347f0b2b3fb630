"""Comparing a capture with an expected picture by nearest palette colour."""

from __future__ import annotations

from dataclasses import dataclass
from pathlib import Path
from typing import List, Optional, Sequence, Tuple, Union

from .pictures import RGB, Image, PathLike, interleave3, read_png, write_png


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


def as_image(x: Union[Image, PathLike]) -> Image:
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
    a_img = as_image(actual)
    e_img = as_image(expected)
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
            g = grey[r] = interleave3(g, g, g)
        rows.append(g)
    for ay, xs in bad_rows:
        row = bytearray(rows[ay])
        for ax in xs:
            row[3 * ax:3 * ax + 3] = b"\xff\x00\x00"
        rows[ay] = bytes(row)
    return Image(actual.width, actual.height, rows)
