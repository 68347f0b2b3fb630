"""The real DOS stubs of the build and small document executables made from
them in Python, for the DOSBox tests."""

import struct
from pathlib import Path

import dosbox_harness as h

FONT_BYTES = 3840


def stub_path(version: int) -> Path:
    return h.build_dir() / "dos" / ("viewstub%d.exe" % version)


def stub(version: int) -> bytes:
    return stub_path(version).read_bytes()


def line_end(version: int) -> bytes:
    return b"\r" if version == 110 else b"\0"


def text_of(version: int, lines) -> bytes:
    """The text in the version's form: CR LF between lines and a final CR in
    1.10, a NUL after every line in 1.30."""
    if version == 110:
        return b"\r\n".join(lines) + b"\r"
    return b"".join(line + b"\0" for line in lines)


def document(version: int, text: bytes, font: bytes = bytes(FONT_BYTES), glyphs=()) -> bytes:
    """Stub, font, glyph count, glyphs, text."""
    body = b"".join(glyphs)
    return stub(version) + font + struct.pack("<H", len(glyphs)) + body + text
