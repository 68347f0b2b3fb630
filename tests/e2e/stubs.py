"""The real DOS stubs of the build and small document executables made from
them in Python, for the DOSBox tests."""

from pathlib import Path

import docformat as fmt
import dosbox_harness as h


# The text forms live with the rest of the layout in docformat.
text_of, line_end = fmt.text_of, fmt.line_end


def stub_path(version: int) -> Path:
    return h.build_dir() / "dos" / ("viewstub%d.exe" % version)


def stub(version: int) -> bytes:
    return stub_path(version).read_bytes()


def document(version: int, text: bytes, font: bytes = bytes(fmt.FONT_BYTES), glyphs=()) -> bytes:
    """Stub, font, glyph count, glyphs, text."""
    return stub(version) + fmt.payload(font, glyphs, text)
