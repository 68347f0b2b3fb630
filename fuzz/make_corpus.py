#!/usr/bin/env python3
"""Writes the seed documents of the fuzz targets: small valid documents of
both versions and documents broken in the ways a damaged or hostile file is.

    make_corpus.py [DIR]            the small seeds, kept in fuzz/corpus
    make_corpus.py --large DIR      two large texts, written for each run

Every seed is a document file whose stub is a 32-byte stand-in (an MZ
header stating that size), so its payload starts at file offset 32: the
font of 3840 bytes, the glyph count, the glyphs, the text. The output is the
same on every run; the seeds in fuzz/corpus are this script's output.
"""

import argparse
import struct
from pathlib import Path

STUB_BYTES = 32
FONT_BYTES = 3840
GLYPH_BYTES = 30


def stand_in_stub() -> bytes:
    # Signature, 32 bytes in the last (only) page, 1 page, no relocations,
    # 2 header paragraphs; the rest zero.
    head = b"MZ" + struct.pack("<HHHH", STUB_BYTES, 1, 0, 2)
    return head + bytes(STUB_BYTES - len(head))


def font() -> bytes:
    """Cell 0 blank, as in every payload; every other row of every cell
    differs, so a cell drawn from the wrong place shows."""
    cells = bytearray(FONT_BYTES)
    for c in range(1, 256):
        for r in range(15):
            cells[15 * c + r] = (c * 7 + r * 31) & 0xFF or 1
    return bytes(cells)


def glyph(i: int) -> bytes:
    return bytes(((i * 29 + r * 3 + h * 101) & 0xFF) for r in range(15) for h in range(2))


def code(index: int) -> bytes:
    """The GlyphCode of a glyph index."""
    return bytes((0xA1 + index // 80, 0xA1 + index % 80))


def document(text: bytes, count=None, glyphs=None) -> bytes:
    """Stub, font, count, glyphs, text; count may claim other than the glyphs."""
    glyphs = [glyph(i) for i in range(3)] if glyphs is None else glyphs
    count = len(glyphs) if count is None else count
    return stand_in_stub() + font() + struct.pack("<H", count) + b"".join(glyphs) + text


def text_of(version: int, lines) -> bytes:
    """CR LF between lines and a final CR in 1.10; a NUL after every line in 1.30."""
    if version == 110:
        return b"\r\n".join(lines) + b"\r"
    return b"".join(line + b"\0" for line in lines)


def tricky_lines():
    """Lines at the edges of the drawing rules."""
    return [
        b"Plain text",
        b"",
        code(0) + b" " + code(1) + code(2),
        b"\tTAB\tat\t0\tand\tbetween",
        b"abc\tx" + b"\t" * 12,
        b"x" * 79 + code(1),          # a lead byte in the last window position
        b"\t" + b"x" * 71 + code(1),  # a code from column 79
        b"y" * 78 + code(2) + b"z",   # one that fills columns 78 and 79
        b"w" * 79 + b"\t",            # TAB at column 79
        b"long " * 30,                # past column 80
        b"lead at the end \xa1",
        b"\xa1A lead before a letter, \xf0\xa0 and \xa0\xf0",
        code(79) + code(80) + code(2184) + code(6399),  # codes past the glyph count
        bytes(range(1, 13)) + bytes(range(14, 256)),  # every byte but CR and NUL
        b"\xa1" * 81,
    ]


def small_seeds() -> dict:
    seeds = {}
    for v in (110, 130):
        seeds["valid-%d.doc" % v] = document(text_of(v, tricky_lines()))
        seeds["no-glyphs-%d.doc" % v] = document(text_of(v, [b"one", code(0) * 3]), glyphs=[])
    seeds["many-lines-110.doc"] = document(b"\r\n" * 2600 + b"\r")   # past the 2499 the index holds
    seeds["many-lines-130.doc"] = document(b"\0" * 7005)             # past 6999
    seeds["no-line-end.doc"] = document(b"no CR LF and no NUL \xa1")
    seeds["ends-with-crlf.doc"] = document(b"a\r\nb\r\n")
    # Damaged files: cut at every section boundary.
    seeds["stub-only.doc"] = stand_in_stub()
    seeds["cut-in-font.doc"] = stand_in_stub() + font()[:1000]
    seeds["cut-in-count.doc"] = stand_in_stub() + font() + b"\x03"
    seeds["cut-in-glyphs.doc"] = document(b"", count=3, glyphs=[glyph(0), glyph(1)[:15]])
    seeds["cut-after-glyphs.doc"] = document(b"")
    seeds["count-too-large.doc"] = document(b"AB\r\n" + code(0) + b"\r\0", count=500)
    # 2185 glyphs are 65550 bytes, 14 in 16 bits: the count wraps.
    seeds["count-wraps.doc"] = document(b"\xa1\xa1\r\0", count=2185, glyphs=[glyph(0)[:14]])
    return seeds


def large_seeds() -> dict:
    """A 1.10 text of more than 65535 bytes, and a 1.30 text just over one
    block of 64000 bytes whose last line crosses into the second block with
    a GlyphCode split by the border."""
    line = b"x" * 60 + code(0) + b"\t" + b"y" * 14
    text110 = text_of(110, [line] * (66000 // (len(line) + 2)))
    text130 = (b"z" * 99 + b"\0") * 639 + b"z" * 99 + code(1) + b"\0"
    assert len(text110) > 65535 and len(text130) == 64002 and text130[63999] == 0xA1
    return {"large-110.doc": document(text110), "large-130.doc": document(text130)}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default=str(Path(__file__).parent / "corpus"))
    parser.add_argument("--large", action="store_true", help="write the two large seeds")
    args = parser.parse_args()
    out = Path(args.dir)
    out.mkdir(parents=True, exist_ok=True)
    for name, data in (large_seeds() if args.large else small_seeds()).items():
        (out / name).write_bytes(data)


if __name__ == "__main__":
    main()
