"""The layout of a document executable, for the tests' Python side: the one
mirror of payload/format.h and of docfile's reading of a file (the size the
MZ header states, the settings' positions, the payload's parts), and the
building of payloads and of stand-ins for other stubs."""

import struct
from typing import List, NamedTuple

PAGE_BYTES = 512
OWN_HEADER_BYTES = 32          # our link script's header, with the settings record
SYNC_FIELD, COLOUR_FIELD = 0x1C, 0x1E
PAYLOAD_FIELD = 0x1A           # our record of the payload's offset (the overlay number)

FONT_BYTES = 3840              # 256 cells of 15 rows
CELL_ROWS = 15
COUNT_BYTES = 2
GLYPH_BYTES = 30
FIRST_LEAD, LAST_LEAD, CODES_PER_LEAD = 0xA1, 0xF0, 80
MAX_GLYPHS = 2184

# Other stubs: the payload behind an image of exactly this size, and 1.30's
# settings at fixed file positions.
OTHER_PAYLOAD_OFFSET = {110: 16560, 130: 10832}
OTHER_SETTINGS_130 = (10135, 10178)


def _word(data: bytes, at: int) -> int:
    return struct.unpack_from("<H", data, at)[0]


def image_size(exe: bytes) -> int:
    """The file size the MZ header states."""
    last, pages = _word(exe, 2), _word(exe, 4)
    return (pages - 1) * PAGE_BYTES + last if last else pages * PAGE_BYTES


def own_header(exe: bytes) -> bool:
    """Our link script's header: 32 bytes without relocations."""
    return _word(exe, 8) * 16 == OWN_HEADER_BYTES and _word(exe, 6) == 0


def payload_offset(exe: bytes) -> int:
    """Where the payload starts: our header's record, else the size stated."""
    recorded = _word(exe, PAYLOAD_FIELD) if own_header(exe) else 0
    return recorded or image_size(exe)


def setting_offsets(exe: bytes):
    """(sync, colour) file positions of the saved settings, 0 for none."""
    size = image_size(exe)
    other = [v for v, at in OTHER_PAYLOAD_OFFSET.items() if at == size]
    if other and not own_header(exe):
        return OTHER_SETTINGS_130 if other[0] == 130 else (0, 0)
    if own_header(exe):
        return _word(exe, SYNC_FIELD), _word(exe, COLOUR_FIELD)
    return 0, 0


def line_end(version: int) -> bytes:
    return b"\r" if version == 110 else b"\0"


def text_of(version: int, lines) -> bytes:
    """The text in the version's form: CR LF between lines and a final CR in
    1.10, a NUL after every line in 1.30."""
    if version == 110:
        return b"\r\n".join(lines) + b"\r"
    return b"".join(line + b"\0" for line in lines)


def code(index: int) -> bytes:
    """The GlyphCode of glyph ``index``."""
    return bytes((FIRST_LEAD + index // CODES_PER_LEAD, FIRST_LEAD + index % CODES_PER_LEAD))


def payload(font: bytes, glyphs, text: bytes, count=None) -> bytes:
    """Font, glyph count (the true one unless given), glyphs, text."""
    count = len(glyphs) if count is None else count
    return font + struct.pack("<H", count) + b"".join(glyphs) + text


class Parts(NamedTuple):
    stub: bytes
    font: bytes
    glyphs: List[bytes]
    text: bytes


def split(exe: bytes) -> Parts:
    """A whole document taken apart where its payload starts."""
    at = payload_offset(exe)
    count = _word(exe, at + FONT_BYTES)
    body = at + FONT_BYTES + COUNT_BYTES
    glyphs = [exe[body + GLYPH_BYTES * i:body + GLYPH_BYTES * (i + 1)] for i in range(count)]
    return Parts(exe[:at], exe[at:at + FONT_BYTES], glyphs, exe[body + GLYPH_BYTES * count:])


def other_stub(version: int, settings=(0, 0x00, 0x3F)) -> bytes:
    """A stand-in for another stub of ``version``: an MZ image of exactly the
    size at which such stubs find their payload, with a 512-byte header, and
    for 1.30 the settings (Hercules shift, background, text colour) at their
    positions."""
    size = OTHER_PAYLOAD_OFFSET[version]
    head = struct.pack("<2sHHHHHH", b"MZ", size % PAGE_BYTES, (size + PAGE_BYTES - 1) // PAGE_BYTES,
                       0, PAGE_BYTES // 16, 0x100, 0xFFFF)
    image = bytearray(head + bytes(size - len(head)))
    if version == 130:
        sync_at, colour_at = OTHER_SETTINGS_130
        image[sync_at], image[colour_at:colour_at + 2] = settings[0], bytes(settings[1:])
    return bytes(image)
