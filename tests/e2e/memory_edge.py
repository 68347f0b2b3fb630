"""Whether a document executable opens in DOSBox or is refused for want of
conventional memory, and the search for the largest that opens: the
figure behind makedoc's memory budget.

    E2E_BUILD_DIR=build python3 tests/e2e/memory_edge.py 130

prints, for the stub of that version, the largest text that opens and the
memory makedoc counts for it (the stub's prefix, image, data and stack,
then the font and the text blocks, each rounded to paragraphs).
"""

import struct
import sys

import docformat as fmt
import dosbox_harness as h
import stubs

CYCLES = 10000
FONT_PARAS = fmt.FONT_BYTES // 16
TEXT_BLOCK = 64000


def paras(n: int) -> int:
    return (n + 15) // 16


def stub_paras(stub: bytes) -> int:
    """The prefix, the load image and the minimum allocation of the MZ header."""
    last, pages, _, header, minalloc = struct.unpack_from("<HHHHH", stub, 2)
    size = pages * 512 - (512 - last if last else 0)
    return 16 + paras(size - header * 16) + minalloc


def needed_bytes(version: int, stub: bytes, text_bytes: int) -> int:
    """What makedoc counts for a document without double-width characters."""
    p = stub_paras(stub) + FONT_PARAS
    if version == 110:
        p += paras(text_bytes + 1) + paras(37124)
    else:
        p += text_bytes // TEXT_BLOCK * paras(TEXT_BLOCK) + paras(text_bytes % TEXT_BLOCK)
    return p * 16


def text_130(length: int) -> bytes:
    """1.30 text of ``length`` bytes: lines of 99 x's, each ended by NUL."""
    full, rest = divmod(length, 100)
    text = (b"x" * 99 + b"\0") * full
    if rest:
        text += b"x" * (rest - 1) + b"\0"
    return text


def opens(doc: bytes, machine: str = "vgaonly", size=(640, 480)) -> bool:
    """True when the viewer shows its graphics page (then Esc ends it), False
    when it ends before, saying "Not enough memory !!"."""
    with h.DosboxSession(machine, cycles=CYCLES, name="memory") as s:
        s.write_file("DOC.EXE", doc)
        s.start(h.dos_run("DOC.EXE", "doc", stdout="OUT.TXT"))
        try:
            s.wait_stable(program="DOC", size=size, timeout=60)
        except h.HarnessError:
            s.wait_file(h.RC_TXT, 30)
            said = s.read_text("OUT.TXT")
            if "Not enough memory !!" not in said:
                raise
            return False
        s.send_keys("Escape")
        s.wait_file(h.RC_TXT, 30)
        return True


def largest_opening_text(version: int = 130) -> int:
    stub = stubs.stub(version)
    low, high = 400000 // 16, 700000 // 16  # in paragraphs of text
    while low + 1 < high:  # opens at low * 16 bytes, not at high * 16
        mid = (low + high) // 2
        if opens(stubs.document(version, text_130(mid * 16))):
            low = mid
        else:
            high = mid
        print("  %d bytes of text: %s" % (mid * 16, "opens" if low == mid else "refused"),
              flush=True)
    return low * 16


if __name__ == "__main__":
    version = int(sys.argv[1]) if len(sys.argv) > 1 else 130
    length = largest_opening_text(version)
    need = needed_bytes(version, stubs.stub(version), length)
    print("largest text that opens: %d bytes; makedoc counts %d bytes (%.2f KB)"
          % (length, need, need / 1024))
