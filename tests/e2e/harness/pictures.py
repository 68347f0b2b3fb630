"""RGB pictures and the PNG reader and writer the harness compares captures with.

Standard library only: zlib for the image data, struct for the chunks."""

from __future__ import annotations

import os
import struct
import zlib
from pathlib import Path
from typing import List, Sequence, Tuple, Union

from .errors import PngError

PathLike = Union[str, os.PathLike]
RGB = Tuple[int, int, int]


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
            rows.append(interleave3(r.translate(tables[0]), r.translate(tables[1]),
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


def interleave3(a: bytes, b: bytes, c: bytes) -> bytes:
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
                rows.append(interleave3(g, g, g))
        else:
            pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
            tabs = [bytes(c[ch] for c in pal[:256]) for ch in range(3)]
            for r in frows:
                rows.append(interleave3(r.translate(tabs[0]), r.translate(tabs[1]),
                                         r.translate(tabs[2])))
    elif color == 2:
        rows = frows
    elif color == 4:
        for r in frows:
            g = r[0::2]
            rows.append(interleave3(g, g, g))
    else:  # 6: RGBA, alpha dropped
        for r in frows:
            rows.append(interleave3(r[0::4], r[1::4], r[2::4]))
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
