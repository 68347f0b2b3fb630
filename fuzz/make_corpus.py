#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets (see fuzz_support.h and
fuzz_viewer.cpp for their layout): small valid documents of both versions
and documents broken in the ways a damaged or hostile file is, for the
document target; the same documents behind settings that pick machines,
switches, memory sizes, COMSPECs, children and keys for the viewer target,
and for the menu's target, whose keys run volumes; the documents behind the
host targets' mode bytes, and texts for makedoc's intake.

    make_corpus.py [DIR]            the small seeds, kept in fuzz/corpus
    make_corpus.py --large DIR      two large texts, written for each run

DIR gets a folder per kind of target (document/, viewer/, menu/, reader/, ...).
The output is the same on every run; the seeds in fuzz/corpus are this
script's output.
"""

import argparse
import re
import struct
from pathlib import Path

# The document section: cut, count, glyphs present, cut position, text.
WHOLE, CUT_FONT, CUT_COUNT, CUT_GLYPHS = range(4)
MACHINES = {"cga": 0, "ega": 1, "vga": 2, "herc": 3, "mda": 4}
DOC_ADAPTERS = {"cga": 0, "ega": 1, "herc": 2, "vga": 3, "none": 4}
SWITCHES = {"": 0, "/V": 1, "/E": 2, "/C": 3, "/H": 4, "/v": 5, "/h": 6, "/X": 7}
# The viewer's key table in its order, then the fuzzer's other keys (fuzz_viewer.cpp).
KEY_TABLE = (Path(__file__).resolve().parent.parent / "viewer" / "keys.h").read_text()
KEYS = re.findall(r'\{"(\w+)", kKey', KEY_TABLE) + ["space", "a", "AltY", "none", "Break"]


# The stand-in stub's header forms (document_input.h).
RECORDED, NO_RECORD, LAST_PAGE_FF01, WHOLE_PAGES, ZM = range(5)


def section(text: bytes, count=3, glyphs=3, cut=WHOLE, at=0, header=RECORDED) -> bytes:
    return struct.pack("<BHBHB", cut, count, glyphs, at, header) + text


def code(index: int) -> bytes:
    """The GlyphCode of a glyph index."""
    return bytes((0xA1 + index // 80, 0xA1 + index % 80))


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


def documents() -> dict:
    docs = {}
    for v in (110, 130):
        docs["valid-%d" % v] = section(text_of(v, tricky_lines()))
        docs["no-glyphs-%d" % v] = section(text_of(v, [b"one", code(0) * 3]), count=0, glyphs=0)
        docs["pages-%d" % v] = section(text_of(v, [b"L%d" % n for n in range(1, 90)]))
    docs["many-lines-110"] = section(b"\r\n" * 2600 + b"\r")  # past the 2499 the index holds
    docs["many-lines-130"] = section(b"\0" * 7005)            # past 6999
    docs["no-line-end"] = section(b"no CR LF and no NUL \xa1")
    docs["ends-with-crlf"] = section(b"a\r\nb\r\n")
    docs["stub-only"] = section(b"", cut=CUT_FONT, at=0)
    docs["cut-in-font"] = section(b"", cut=CUT_FONT, at=1000)
    docs["cut-in-count"] = section(b"", cut=CUT_COUNT, at=1)
    docs["cut-in-glyphs"] = section(b"", cut=CUT_GLYPHS, at=45)
    docs["cut-after-glyphs"] = section(b"")
    docs["count-too-large"] = section(b"AB\r\n" + code(0) + b"\r\0", count=500)
    # 2185 glyphs are 65550 bytes, 14 in 16 bits: the count wraps.
    docs["count-wraps"] = section(b"\xa1\xa1\r\0", count=2185, glyphs=1)
    # The header stating the size otherwise: the payload stays where the stub has it.
    for name, form in (("no-record", NO_RECORD), ("last-page-ff01", LAST_PAGE_FF01),
                       ("whole-pages", WHOLE_PAGES | 8), ("zm", ZM)):
        docs["header-" + name] = section(text_of(130, [b"header", code(1)]), header=form)
    return docs


def viewer_input(doc: bytes, machine="vga", switch="", memory=80, comspec=0, child=0,
                 settings=(0x2B, 0x00, 0x3F), keys=()) -> bytes:
    head = bytes([MACHINES[machine], SWITCHES[switch], memory, comspec, child]) + bytes(settings)
    return head + bytes([len(keys)] + [KEYS.index(k) for k in keys]) + doc


def viewer_seeds(docs: dict) -> dict:
    walk = ["Down", "PgDn", "End", "Up", "PgUp", "Home", "F7", "F8", "F1", "Down"]
    seeds = {}
    for name in ("valid-110", "valid-130", "pages-110", "pages-130"):
        v = name[-3:]
        for machine in MACHINES:
            seeds["%s-%s-keys" % (name, machine)] = viewer_input(docs[name], machine, keys=walk)
        doc = docs[name]
        seeds[name + "-shell"] = viewer_input(doc, keys=["F2", "Down"])
        seeds[name + "-shell-fails"] = viewer_input(doc, comspec=1, keys=["F2", "space"])
        seeds[name + "-shell-resident"] = viewer_input(doc, child=2, keys=["F2"])
        seeds[name + "-shell-replaces"] = viewer_input(doc, child=3, keys=["F2", "F9", "Y", "n"])
        seeds[name + "-save"] = viewer_input(doc, "herc", keys=["F5", "F6", "F5", "F9", "y", "a"])
        seeds[name + "-low-memory"] = viewer_input(doc, memory=3, keys=["F1", "F2"])
        seeds[name + "-wrong-switch"] = viewer_input(doc, "cga", "/H", keys=["Down"])
        seeds[name + "-switch"] = viewer_input(doc, "vga", "/v", keys=["PgDn", "Break", "Down"])
        seeds[name + "-settings"] = viewer_input(doc, "ega", settings=(0, 0x38, 0x07),
                                                 keys=["F8", "F9", "Esc"])
    seeds["stub-only"] = viewer_input(docs["stub-only"])
    seeds["count-wraps"] = viewer_input(docs["count-wraps"], "herc", keys=["F1"])
    return seeds


def menu_seeds(docs: dict) -> dict:
    """The menu's keys, Enter's run of a volume and what the volume does
    (fails to start, stays resident, replaces the menu), and a volume that
    does not fit in the memory left."""
    walk = ["Down", "PgDn", "End", "Up", "PgUp", "Home", "Down", "Enter", "Down"]
    seeds = {}
    for name in ("valid-110", "valid-130", "pages-110", "pages-130"):
        doc = docs[name]
        for machine in MACHINES:
            seeds["%s-%s-keys" % (name, machine)] = viewer_input(doc, machine, keys=walk)
        seeds[name + "-volume-fails"] = viewer_input(doc, child=1 | 4, keys=["Enter", "Down"])
        seeds[name + "-volume-resident"] = viewer_input(doc, child=2, keys=["Enter"])
        seeds[name + "-volume-replaces"] = viewer_input(doc, child=3, keys=["Enter", "Down"])
        seeds[name + "-low-memory"] = viewer_input(doc, memory=3, keys=["Enter", "Enter"])
        seeds[name + "-switch"] = viewer_input(doc, "vga", "/v", keys=["Down", "Enter", "Break"])
    seeds["stub-only"] = viewer_input(docs["stub-only"], keys=["Enter"])
    return seeds


def document_seeds(docs: dict) -> dict:
    seeds = {}
    for name, doc in docs.items():
        for adapter in ("vga", "herc") if name.startswith("valid") else ("vga",):
            seeds["%s-%s" % (name, adapter)] = bytes([DOC_ADAPTERS[adapter]]) + doc
    seeds["valid-110-cga"] = bytes([DOC_ADAPTERS["cga"]]) + docs["valid-110"]
    seeds["valid-130-none"] = bytes([DOC_ADAPTERS["none"]]) + docs["valid-130"]
    return seeds


def host_seeds(docs: dict) -> dict:
    """The host targets': the documents behind a mode byte (its bits in each
    target's file), and texts for makedoc's intake."""
    seeds = {"differential": dict(docs)}
    modes = {  # reader: bit 3 a 1.10 stub, bits 1-2 the version asked; from: bit 0 a
        # 1.10 source, bit 1 a 1.10 target; recovery: bit 0 1.10, bits 3-5 flips
        "reader": (0x00, 0x0A),
        "from": (0x00, 0x03),
        "recovery": (0x19,),
        "webcheck": (0x00,),
    }
    for target, target_modes in modes.items():
        seeds[target] = {"%s-%02x" % (name, m): bytes([m]) + doc
                         for name, doc in docs.items() for m in target_modes}
    seeds["reader"]["raw-mz"] = b"\x01MZ" + bytes(60)
    texts = {
        "chinese": "中文文档：简体字，标点。\n第二行（括号）\t《书名》\n".encode(),
        "box": "┌──┬──┐\n│甲│乙│\n└──┴──┘\n".encode(),
        "long": ("长" * 50 + " word" * 30 + "\n").encode(),
        "ansi": b"\x1b[1;31mred\x1b[0m and \x08_u\x08n\x08d\x08e\x08r\r\n\x1a",
        "gbk": "国标编码\r\n".encode("gbk"),
        "big5": "繁體中文\n".encode("big5"),
        "utf16": "\ufeff带字节序\n".encode("utf-16-le"),
        "controls": bytes(range(0, 32)) + b"\n\x7f\x0c\n",
        "invalid": b"\xff\xfe\xa1 not \xc3( utf-8\n",
    }
    # mode: bits 0-2 the encoding (0 as given, 1 UTF-8, 2 GBK, 3 BIG5, ...), 3 --wrap,
    # 4 --strip-controls, 5 ambiguous wide, 6 the 1.10 coding
    encodings = {"gbk": 2, "big5": 3}
    seeds["intake"] = {"%s-%02x" % (name, m): bytes([m]) + text
                       for name, text in texts.items()
                       for m in (encodings.get(name, 0), encodings.get(name, 0) | 0x18,
                                 encodings.get(name, 1) | 0x68)}
    return seeds


def large_seeds() -> dict:
    """A 1.10 text of more than 65535 bytes, and a 1.30 text just over one
    block of 64000 bytes whose last line crosses into the second block with
    a GlyphCode split by the border."""
    line = b"x" * 60 + code(0) + b"\t" + b"y" * 14
    text110 = text_of(110, [line] * (66000 // (len(line) + 2)))
    text130 = (b"z" * 99 + b"\0") * 639 + b"z" * 99 + code(1) + b"\0"
    assert len(text110) > 65535 and len(text130) == 64002 and text130[63999] == 0xA1
    docs = {"large-110": section(text110), "large-130": section(text130)}
    return {"document": {n + ".in": bytes([DOC_ADAPTERS["vga"]]) + d for n, d in docs.items()},
            "viewer": {n + ".in": viewer_input(d, memory=255, keys=["End", "PgUp", "F1"])
                       for n, d in docs.items()},
            "menu": {n + ".in": viewer_input(d, memory=255, keys=["End", "PgUp", "Enter"])
                     for n, d in docs.items()}}


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dir", nargs="?", default=str(Path(__file__).parent / "corpus"))
    parser.add_argument("--large", action="store_true", help="write the two large seeds")
    args = parser.parse_args()
    out = Path(args.dir)
    if args.large:
        targets = large_seeds()
    else:
        docs = documents()
        targets = {"document": {n + ".in": d for n, d in document_seeds(docs).items()},
                   "viewer": {n + ".in": d for n, d in viewer_seeds(docs).items()},
                   "menu": {n + ".in": d for n, d in menu_seeds(docs).items()}}
        for target, seeds in host_seeds(docs).items():
            targets[target] = {n + ".in": d for n, d in seeds.items()}
    for target, seeds in targets.items():
        (out / target).mkdir(parents=True, exist_ok=True)
        for name, data in seeds.items():
            (out / target / name).write_bytes(data)


if __name__ == "__main__":
    main()
