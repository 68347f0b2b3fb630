"""Self-test of the harness: its pure-Python code first, then real DOSBox runs.

The DOS programs used here are tiny .COM files assembled by hand below, so
the harness can be proven without the viewer build.  Run from tests/e2e:

    python3 -m unittest -v tests.test_harness
"""

import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import unittest
import zlib
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

import harness as h


# --------------------------------------------------------------------------
# Tiny DOS programs (.COM: loaded at CS:0100h, CS=DS=ES=SS)

KEY_WAIT_EXIT = bytes([
    0x31, 0xC0,        # xor ax,ax
    0xCD, 0x16,        # int 16h          ; AH = scan code of the key
    0x88, 0xE0,        # mov al,ah
    0xB4, 0x4C,        # mov ah,4Ch
    0xCD, 0x21,        # int 21h          ; exit code = scan code
])

HANG = bytes([0xEB, 0xFE])  # jmp $


def com_exit(code, text=None):
    """Print ``text`` (AH=09h) if given, then exit with ``code``."""
    body = b""
    if text is not None:
        msg_at = 0x100 + 7 + 5  # after this 7-byte print and the 5-byte exit
        body += bytes([0xB4, 0x09,                              # mov ah,09h
                       0xBA]) + struct.pack("<H", msg_at) + bytes([  # mov dx,msg
                       0xCD, 0x21])                             # int 21h
    body += bytes([0xB8, code, 0x4C,                            # mov ax,4C00h+code
                   0xCD, 0x21])                                 # int 21h
    if text is not None:
        body += text.encode("ascii") + b"$"
    return body


def int10_mode(mode):
    return bytes([0xB8, mode, 0x00, 0xCD, 0x10])               # mov ax,mode / int 10h


# Hercules graphics, page 0, 80 bytes x 392 lines: the CRTC table is the
# 640-pixel variant (40 words across, 98 rows of 4 lines).
HERC_CRTC = [0x35, 0x28, 0x2D, 0x07, 0x66, 0x02, 0x62, 0x62, 0x02, 0x03, 0x00, 0x00]


def herc_graphics():
    code = bytearray()
    code += b"\xBA\xBF\x03\xB0\x03\xEE"        # mov dx,3BFh / mov al,3 / out dx,al
    code += b"\xBA\xB8\x03\xB0\x02\xEE"        # mov dx,3B8h / mov al,2 / out dx,al (off)
    code += b"\xBA\xB4\x03"                    # mov dx,3B4h
    for reg, val in enumerate(HERC_CRTC):
        code += bytes([0xB8, reg, val, 0xEF])  # mov ax,val<<8|reg / out dx,ax
    code += b"\xBA\xB8\x03\xB0\x0A\xEE"        # mov dx,3B8h / mov al,0Ah / out dx,al
    return bytes(code)


def com_pattern(setup, segment, fills, map_mask):
    """Set a video mode, fill video memory, wait for a key, exit with its scan code.

    ``fills``: (plane mask, start, count, seed, step): bytes start.. of the
    plane(s) in ``mask`` get seed, seed+step, ... (mod 256).  Map mask
    (3C4h index 2) is only written when ``map_mask`` is set.
    """
    code = bytearray(setup)
    code += b"\xB8" + struct.pack("<H", segment) + b"\x8E\xC0"  # mov ax,seg / mov es,ax
    code += b"\xFC"                                            # cld
    for mask, start, count, seed, step in fills:
        if map_mask:
            code += b"\xBA\xC4\x03"                            # mov dx,3C4h
            code += bytes([0xB8, 0x02, mask, 0xEF])            # mov ax,mask<<8|2 / out dx,ax
        code += b"\xBF" + struct.pack("<H", start)             # mov di,start
        code += b"\xB9" + struct.pack("<H", count)             # mov cx,count
        code += bytes([0xB0, seed,                             # mov al,seed
                       0xAA,                                   # l: stosb
                       0x04, step,                             #    add al,step
                       0xE2, 0xFB])                            #    loop l
    if map_mask:
        code += b"\xBA\xC4\x03\xB8\x02\x0F\xEF"                # all planes on again
    return bytes(code) + KEY_WAIT_EXIT


def filled(size, fills_for_plane):
    mem = bytearray(size)
    for start, count, seed, step in fills_for_plane:
        for i in range(count):
            mem[start + i] = (seed + step * i) & 0xFF
    return mem


_EXPAND = [[bytes(((v >> (7 - b)) & 1) << p for b in range(8)) for v in range(256)]
           for p in range(4)]


def planar_picture(width, height, fills):
    """What a 16-colour planar mode shows after com_pattern's fills."""
    bpr = width // 8
    planes = []
    for p in range(4):
        planes.append(filled(bpr * height, [(s, c, seed, st) for m, s, c, seed, st in fills
                                            if m & (1 << p)]))
    rows = []
    for y in range(height):
        acc = 0
        for p in range(4):
            seg = planes[p][y * bpr:(y + 1) * bpr]
            acc |= int.from_bytes(b"".join(_EXPAND[p][v] for v in seg), "big")
        rows.append(acc.to_bytes(width, "big"))
    return h.Image.from_indices(width, height, rows, h.EGA_PALETTE)


def interleaved_picture(width, height, banks, fills):
    """A 1-bit mode with ``banks`` interleaved banks of 8 KB (CGA 2, Hercules 4)."""
    bpr = width // 8
    mem = filled(0x2000 * banks, [(s, c, seed, st) for m, s, c, seed, st in fills])
    rows = []
    for y in range(height):
        off = (y % banks) * 0x2000 + (y // banks) * bpr
        rows.append(b"".join(_EXPAND[0][v] for v in mem[off:off + bpr]))
    return h.Image.from_indices(width, height, rows, h.MONO_PALETTE)


PLANE_FILLS = [(1, 0x00, 1), (2, 0x33, 3), (4, 0x5A, 7), (8, 0xC3, 13)]


def planar_case(mode, width, height):
    n = width // 8 * height
    fills = [(m, 0, n, seed, step) for m, seed, step in PLANE_FILLS]
    return (com_pattern(int10_mode(mode), 0xA000, fills, True),
            lambda: planar_picture(width, height, fills))


def cga_case():
    fills = [(1, 0, 0x4000, 0x11, 5)]
    return (com_pattern(int10_mode(6), 0xB800, fills, False),
            lambda: interleaved_picture(640, 200, 2, fills))


def herc_case():
    fills = [(1, 0, 0x8000, 0x29, 3)]
    return (com_pattern(herc_graphics(), 0xB000, fills, False),
            lambda: interleaved_picture(640, 392, 4, fills))


# machine -> (program, expected picture factory, capture size, scale)
SCREEN_CASES = {
    "vgaonly": planar_case(0x12, 640, 480) + ((640, 480), (1, 1)),
    "svga_s3": planar_case(0x12, 640, 480) + ((640, 480), (1, 1)),
    "ega": planar_case(0x10, 640, 350) + ((640, 350), (1, 1)),
    "cga": cga_case() + ((640, 400), (1, 2)),
    "hercules": herc_case() + ((640, 392), (1, 1)),
}

_expected_cache = {}


def expected_picture(machine):
    if machine not in _expected_cache:
        _expected_cache[machine] = SCREEN_CASES[machine][1]()
    return _expected_cache[machine]


# --------------------------------------------------------------------------
# A reference PNG writer for the decoder tests (any filter, colour type, depth)

def _filter_row(ft, row, prev, bpp):
    out = bytearray(len(row))
    for i, x in enumerate(row):
        a = row[i - bpp] if i >= bpp else 0
        b = prev[i]
        c = prev[i - bpp] if i >= bpp else 0
        if ft == 0:
            pred = 0
        elif ft == 1:
            pred = a
        elif ft == 2:
            pred = b
        elif ft == 3:
            pred = (a + b) // 2
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
        out[i] = (x - pred) & 0xFF
    return bytes(out)


def make_png(width, height, color, depth, samples, palette=None, filters=(0,),
             interlace=0, extra_chunks=()):
    """samples[y] = list of per-pixel tuples of channel values."""
    chan = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color]
    bpp = max(1, depth * chan // 8)
    raw = b""
    prev = bytes((width * chan * depth + 7) // 8)
    for y, row in enumerate(samples):
        bits = []
        for px in row:
            bits.extend(px)
        if depth == 8:
            line = bytes(bits)
        else:
            acc, n, out = 0, 0, bytearray()
            for v in bits:
                acc = acc << depth | v
                n += depth
                if n == 8:
                    out.append(acc)
                    acc, n = 0, 0
            if n:
                out.append(acc << (8 - n))
            line = bytes(out)
        ft = filters[y % len(filters)]
        raw += bytes([ft]) + _filter_row(ft, line, prev, bpp)
        prev = line

    def chunk(t, body):
        return struct.pack(">I", len(body)) + t + body + struct.pack(
            ">I", zlib.crc32(t + body) & 0xFFFFFFFF)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(
        ">IIBBBBB", width, height, depth, color, 0, 0, interlace))
    if palette:
        data += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    for t, body in extra_chunks:
        data += chunk(t, body)
    comp = zlib.compress(raw)
    data += chunk(b"IDAT", comp[:len(comp) // 2]) + chunk(b"IDAT", comp[len(comp) // 2:])
    return data + chunk(b"IEND", b"")


# --------------------------------------------------------------------------

class PngTest(unittest.TestCase):
    W, H = 13, 7  # odd sizes catch stride and bit-packing mistakes

    def rgb_at(self, x, y):
        return ((x * 37 + y * 11) & 255, (x * 5 + y * 101) & 255, (x * y * 7 + 3) & 255)

    def test_decodes_every_colour_type_depth_and_filter(self):
        W, H = self.W, self.H
        pal = [(i * 16, 255 - i * 16, (i * 77) & 255) for i in range(16)]

        def noise(x, y):
            v = (x * 2654435761 + y * 40503 + 12345) & 0xFFFFFFFF
            v = (v ^ (v >> 13)) * 1274126177 & 0xFFFFFFFF
            return ((v >> 8) & 255, (v >> 16) & 255 if x % 3 else 0, (v >> 24) & 255)
        cases = [
            # (colour type, depth, sample(x, y), expected rgb(x, y))
            (2, 8, lambda x, y: self.rgb_at(x, y), lambda x, y: self.rgb_at(x, y)),
            (2, 8, noise, noise),  # irregular data: Paeth ties and Sub/Avg wrap-around
            (6, 8, lambda x, y: self.rgb_at(x, y) + ((x * 9) & 255,),
             lambda x, y: self.rgb_at(x, y)),
            (0, 8, lambda x, y: ((x * 19 + y) & 255,), lambda x, y: ((x * 19 + y) & 255,) * 3),
            (4, 8, lambda x, y: ((x * 3 + y * 50) & 255, 77),
             lambda x, y: ((x * 3 + y * 50) & 255,) * 3),
            (3, 8, lambda x, y: ((x + y) % 16,), lambda x, y: pal[(x + y) % 16]),
            (3, 4, lambda x, y: ((x * 3 + y) % 16,), lambda x, y: pal[(x * 3 + y) % 16]),
            (3, 2, lambda x, y: ((x + 2 * y) % 4,), lambda x, y: pal[(x + 2 * y) % 4]),
            (3, 1, lambda x, y: ((x ^ y) & 1,), lambda x, y: pal[(x ^ y) & 1]),
            (0, 1, lambda x, y: ((x + y) & 1,), lambda x, y: (255 * ((x + y) & 1),) * 3),
            (0, 2, lambda x, y: ((x + y) % 4,), lambda x, y: (85 * ((x + y) % 4),) * 3),
            (0, 4, lambda x, y: ((x + y) % 16,), lambda x, y: (17 * ((x + y) % 16),) * 3),
        ]
        for color, depth, sample, want in cases:
            for filters in ((0,), (1,), (2,), (3,), (4,), (0, 1, 2, 3, 4)):
                with self.subTest(color=color, depth=depth, filters=filters):
                    data = make_png(W, H, color, depth,
                                    [[sample(x, y) for x in range(W)] for y in range(H)],
                                    palette=pal if color == 3 else None, filters=filters,
                                    extra_chunks=[(b"tEXt", b"Comment\x00x")])
                    img = h.read_png(data)
                    self.assertEqual(img.size, (W, H))
                    for y in range(H):
                        for x in range(W):
                            self.assertEqual(img.pixel(x, y), want(x, y), (x, y))

    def test_write_then_read_round_trip(self):
        img = h.Image(self.W, self.H, [b"".join(bytes(self.rgb_at(x, y)) for x in range(self.W))
                                       for y in range(self.H)])
        with tempfile.TemporaryDirectory() as d:
            p = h.write_png(Path(d) / "x.png", img)
            self.assertTrue(h.png_is_complete(p.read_bytes()))
            self.assertEqual(h.read_png(p), img)

    def test_rejects_what_it_cannot_decode(self):
        good = make_png(4, 2, 2, 8, [[(1, 2, 3)] * 4] * 2)
        bad_crc = bytearray(good)
        bad_crc[30] ^= 1  # inside IHDR
        cases = [
            ("interlaced", make_png(4, 2, 2, 8, [[(1, 2, 3)] * 4] * 2, interlace=1)),
            ("not a PNG", b"GIF89a" + good[6:]),
            ("no IEND", good[:-12]),
            ("CRC", bytes(bad_crc)),
            ("bit depth 16", good.replace(good[8:33], b"\x00\x00\x00\x0dIHDR" + struct.pack(
                ">IIBBBBB", 4, 2, 16, 2, 0, 0, 0) + struct.pack(">I", zlib.crc32(
                    b"IHDR" + struct.pack(">IIBBBBB", 4, 2, 16, 2, 0, 0, 0)) & 0xFFFFFFFF))),
            ("without PLTE", make_png(4, 2, 3, 8, [[(0,)] * 4] * 2)),
        ]
        for words, data in cases:
            with self.subTest(words):
                with self.assertRaises(h.PngError) as cm:
                    h.read_png(data)
                self.assertIn(words.lower(), str(cm.exception).lower())
        self.assertTrue(h.png_is_complete(good))
        self.assertFalse(h.png_is_complete(good[:-1]))
        self.assertFalse(h.png_is_complete(b""))


class CompareTest(unittest.TestCase):
    def picture(self, index_rows, palette=h.EGA_PALETTE):
        return h.Image.from_indices(len(index_rows[0]), len(index_rows), index_rows, palette)

    def test_nearest_palette_colour_decides(self):
        pal, mono = h.EGA_PALETTE, h.MONO_PALETTE
        cases = [
            # (captured colour, expected colour, palette, equal?)
            ((173, 170, 173), (170, 170, 170), pal, True),   # 5-6-5 quantised light grey
            ((82, 85, 82), (85, 85, 85), pal, True),         # 5-6-5 dark grey
            ((173, 85, 0), (170, 85, 0), pal, True),         # brown
            ((170, 170, 0), (170, 85, 0), pal, True),        # EGA mode 10h colour 6
            ((170, 170, 170), (255, 255, 255), pal, False),
            ((0, 0, 170), (0, 0, 0), pal, False),
            ((170, 170, 170), (255, 255, 255), mono, True),  # Hercules lit
            ((255, 255, 255), (170, 170, 170), mono, True),
            ((0, 0, 0), (170, 170, 170), mono, False),
            ((173, 170, 173), (170, 170, 170), None, False),  # exact RGB
        ]
        for got, want, palette, equal in cases:
            with self.subTest(got=got, want=want):
                a = h.Image.solid(3, 2, got)
                e = h.Image.solid(3, 2, want)
                c = h.compare_images(a, e, palette, write_diff=False)
                self.assertEqual(c.equal, equal, c.message)
                self.assertEqual(c.differing, 0 if equal else 6)

    def test_doubled_lines_need_both_lines_of_a_pair(self):
        rows = [bytes((x * y + x) % 2 for x in range(8)) for y in range(4)]
        expected = self.picture(rows, h.MONO_PALETTE)
        doubled = [r for r in rows for _ in range(2)]
        capture = self.picture(doubled, h.MONO_PALETTE)
        c = h.compare_images(capture, expected, h.MONO_PALETTE)
        self.assertTrue(c.equal, c.message)
        self.assertEqual(c.scale, (1, 2))
        for line in (4, 5):  # either line of expected row 2
            with self.subTest(capture_line=line):
                bad = list(doubled)
                bad[line] = bytes(v ^ (x == 5) for x, v in enumerate(bad[line]))
                c = h.compare_images(self.picture(bad, h.MONO_PALETTE), expected,
                                     h.MONO_PALETTE, write_diff=False)
                self.assertFalse(c.equal)
                self.assertEqual(c.differing, 1)
                m = c.first[0]
                self.assertEqual((m.x, m.y, m.ax, m.ay), (5, 2, 5, line))

    def test_wider_and_taller_blocks(self):
        rows = [bytes([1, 2, 3]), bytes([4, 5, 6])]
        capture = self.picture([bytes(v for v in r for _ in range(2)) for r in rows
                                for _ in range(2)])
        c = h.compare_images(capture, self.picture(rows))
        self.assertTrue(c.equal, c.message)
        self.assertEqual(c.scale, (2, 2))

    def test_reports_count_first_coordinates_and_writes_diff(self):
        exp_rows = [bytes([1] * 10) for _ in range(6)]
        cap_rows = [bytearray(r) for r in exp_rows]
        wrong = [(x, y) for y in range(6) for x in range(10) if (x + y) % 4 == 0]
        for x, y in wrong:
            cap_rows[y][x] = 14
        with tempfile.TemporaryDirectory() as d:
            cap_path = h.write_png(Path(d) / "shot_000.png", self.picture(cap_rows))
            c = h.compare_images(cap_path, self.picture(exp_rows), max_report=5)
            self.assertFalse(c.equal)
            self.assertEqual(c.differing, len(wrong))
            self.assertEqual([(m.x, m.y) for m in c.first], wrong[:5])
            self.assertEqual((c.first[0].actual, c.first[0].expected), (14, 1))
            self.assertEqual(c.diff_path, Path(d) / "shot_000.diff.png")
            self.assertEqual(c.expected_path, Path(d) / "shot_000.expected.png")
            diff = h.read_png(c.diff_path)
            self.assertEqual(diff.size, (10, 6))
            for y in range(6):
                for x in range(10):
                    r, g, b = h.EGA_PALETTE[1]
                    grey = (r * 77 + g * 150 + b * 29) // 512
                    want = (255, 0, 0) if (x, y) in wrong else (grey, grey, grey)
                    self.assertEqual(diff.pixel(x, y), want, (x, y))
            self.assertEqual(h.read_png(c.expected_path), self.picture(exp_rows))
            self.assertIn("%d pixel(s) differ" % len(wrong), c.message)

    def test_sizes_that_do_not_fit(self):
        for cap, exp in (((640, 350), (640, 480)), ((640, 400), (640, 300)), ((720, 400), (640, 400))):
            with self.subTest(capture=cap, expected=exp):
                c = h.compare_images(h.Image.solid(*cap), h.Image.solid(*exp))
                self.assertFalse(c.equal)
                self.assertIsNone(c.differing)
                self.assertIn("%dx%d" % exp, c.message)


class ConfigTest(unittest.TestCase):
    def test_config_and_autoexec(self):
        conf = h.make_config(machine="ega", drive_c="/tmp/c", captures="/tmp/cap",
                             autoexec=["PROG /X"], cycles=20000, core="dynamic", memsize=4,
                             extra={"dos": {"xms": "false"}})
        for line in ("machine=ega", "captures=/tmp/cap", "cycles=fixed 20000", "core=dynamic",
                     "memsize=4", "nosound=true", "pcspeaker=false", "output=surface",
                     "xms=false"):
            self.assertIn(line + "\n", conf)
        auto = conf.split("[autoexec]\n", 1)[1].splitlines()
        self.assertEqual(auto, ["@ECHO OFF", "MOUNT C /tmp/c > NUL", "C:", "CLS", "PROG /X", "exit"])
        conf = h.make_config(machine="cga", drive_c="/c", captures="/k", autoexec=["A", "exit"])
        self.assertEqual(conf.split("[autoexec]\n", 1)[1].splitlines()[-2:], ["A", "exit"])
        self.assertIn("cycles=max\n", conf)
        with self.assertRaises(ValueError):
            h.make_config(machine="vga", drive_c="/c", captures="/k", autoexec=[])
        with self.assertRaises(ValueError):
            h.make_config(machine="ega", drive_c="/a b", captures="/k", autoexec=[])

    def test_dos_run_lines(self):
        self.assertEqual(h.dos_run("VIEW.EXE /E", "v1", "OUT.TXT"),
                         ["VIEW.EXE /E > OUT.TXT", "CALL RC.BAT v1"])
        self.assertEqual(h.dos_run("VIEW.EXE"), ["VIEW.EXE", "CALL RC.BAT"])
        for bad in ("two words", "x" * 17, "a>b"):
            with self.assertRaises(ValueError):
                h.dos_run("P", bad)

    def test_rc_batch_covers_every_code_once(self):
        text = h.rc_batch()
        self.assertTrue(text.endswith("\r\n"))
        lines = text.split("\r\n")
        for n in range(256):
            self.assertEqual(lines.count(":R%d" % n), 1, n)
            self.assertEqual(lines.count("ECHO RC=%d %%1 >>RC.TXT" % n), 1, n)
        ifs = [l for l in lines if l.startswith("IF ERRORLEVEL")]
        self.assertEqual(ifs, ["IF ERRORLEVEL %d GOTO R%d" % (n, n) for n in range(255, 0, -1)])


class XvfbTest(unittest.TestCase):
    def test_private_displays_in_parallel(self):
        xs = [h.Xvfb() for _ in range(3)]
        with ThreadPoolExecutor(3) as pool:
            list(pool.map(lambda x: x.start(), xs))
        try:
            self.assertEqual(len({x.display for x in xs}), 3)
            for x in xs:
                r = subprocess.run(["xdotool", "getdisplaygeometry"], env=x.env(),
                                   capture_output=True, text=True, timeout=10)
                self.assertEqual(r.stdout.split(), ["1024", "768"])
                img = x.read_image(0, 0, 4, 3)
                self.assertEqual(img.size, (4, 3))
        finally:
            for x in xs:
                x.stop()
        for x in xs:
            self.assertIsNone(x.proc)


# --------------------------------------------------------------------------
# Real DOSBox runs

class DosboxTest(unittest.TestCase):
    def session(self, machine="vgaonly", **kw):
        s = h.DosboxSession(machine, **kw)
        self.addCleanup(s.close)
        return s

    def test_exit_codes_and_standard_output(self):
        codes = [0, 1, 42, 127, 128, 200, 254, 255]
        files = {"EX%d.COM" % c: com_exit(c) for c in codes}
        files["HELLO.COM"] = com_exit(42, "HELLO FROM DOS")
        files["QUIET.COM"] = com_exit(7, "NOT CAPTURED")
        lines = []
        for c in codes:
            lines += h.dos_run("EX%d" % c, tag="T%d" % c)
        lines += h.dos_run("HELLO", tag="hello", stdout="OUT.TXT")
        lines += h.dos_run("QUIET", tag="quiet")
        r = h.run_dos(files, lines, machine="vgaonly", timeout=60)
        self.assertEqual(r.exit_codes,
                         [("T%d" % c, c) for c in codes] + [("hello", 42), ("quiet", 7)])
        self.assertEqual(r.exit_code, 7)
        self.assertEqual(r.text("OUT.TXT"), "HELLO FROM DOS")
        self.assertEqual(sorted(r.files), ["OUT.TXT", "RC.TXT"])

    def test_keys_arrive_in_order(self):
        keys = [("Down", 0x50), ("Next", 0x51), ("F1", 0x3B), ("Escape", 0x01),
                ("shift+y", 0x15), ("Prior", 0x49)]
        s = self.session()
        s.write_file("KEY.COM", KEY_WAIT_EXIT)
        lines = []
        for i in range(len(keys)):
            lines += h.dos_run("KEY", tag="K%d" % i)
        s.start(lines)
        s.wait_emulating(program="KEY")
        for i, (key, _) in enumerate(keys):
            s.send_keys(key)
            s.wait_file("RC.TXT", 30, contains=b"K%d" % i)
        s.wait_exit(30)
        self.assertEqual(s.exit_codes(), [("K%d" % i, code) for i, (_, code) in enumerate(keys)])

    def test_typed_text_reaches_the_shell(self):
        s = self.session()
        s.write_file("HELLO.COM", com_exit(3, "TYPED AND RAN"))
        s.start(["COMMAND"])
        s.wait_emulating(program="COMMAND")  # the BIOS keeps only 15 keys until it reads
        s.type_text("HELLO > TYPED.TXT")
        s.wait_file("TYPED.TXT", 30, contains=b"TYPED AND RAN")
        s.type_text("exit")
        s.wait_exit(30)
        self.assertEqual(s.read_text("TYPED.TXT"), "TYPED AND RAN")

    def run_screen_case(self, machine, key="Down", scan=0x50):
        program, _, capture_size, scale = SCREEN_CASES[machine]
        s = self.session(machine)
        s.write_file("PAT.COM", program)
        s.start(h.dos_run("PAT", tag="pat"))
        shot = s.wait_stable(expected_picture(machine), timeout=60)
        self.assertEqual(shot.image.size, capture_size)
        self.assertEqual(shot.comparison.scale, scale)
        s.send_keys(key)
        s.wait_exit(30)
        self.assertEqual(s.exit_code("pat"), scan)
        return s, shot

    def test_screens_match_pictures_made_here(self):
        for machine in SCREEN_CASES:
            with self.subTest(machine=machine):
                s, shot = self.run_screen_case(machine)
                # The same capture against a picture one pixel off must fail there.
                exp = expected_picture(machine)
                rows = list(exp.rows)
                x, y = 321, exp.height - 2
                row = bytearray(rows[y])
                row[3 * x:3 * x + 3] = bytes(255 - v for v in row[3 * x:3 * x + 3])
                rows[y] = bytes(row)
                c = h.compare_images(shot.path, h.Image(exp.width, exp.height, rows),
                                     h.palette_for_machine(machine))
                self.assertEqual(c.differing, 1, c.message)
                self.assertEqual((c.first[0].x, c.first[0].y), (x, y))
                self.assertTrue(c.diff_path.exists())

    def test_parallel_sessions(self):
        cases = [("vgaonly", "Next", 0x51), ("ega", "F1", 0x3B), ("cga", "Home", 0x47)]
        with ThreadPoolExecutor(len(cases)) as pool:
            results = list(pool.map(lambda c: self.run_screen_case(*c), cases))
        self.assertEqual(len({s.xvfb.display for s, _ in results}), len(cases))
        self.assertEqual(len({s.root for s, _ in results}), len(cases))

    def test_screen_change_after_key(self):
        # After the key the program ends and PAUSE prints its prompt over the
        # picture (DOS leaves mode 12h on): changed_from must wait for that.
        s = self.session()
        s.write_file("PAT.COM", SCREEN_CASES["vgaonly"][0])
        s.start(h.dos_run("PAT", tag="pat") + ["PAUSE"])
        first = s.wait_stable(expected_picture("vgaonly"), program="PAT")
        before = set(s.captures_dir.iterdir())
        again = s.capture()
        self.assertNotIn(again, before)
        self.assertEqual(set(s.captures_dir.iterdir()) - before, {again})
        self.assertEqual(h.read_png(again), first.image)
        s.send_keys("Down")
        after = s.wait_stable(changed_from=first.image)
        self.assertNotEqual(after.image, first.image)
        with self.assertRaises(h.ScreenMismatch) as cm:
            s.wait_stable(expected_picture("vgaonly"), timeout=3)
        c = cm.exception.comparison
        self.assertGreater(c.differing, 0)
        self.assertTrue(c.diff_path.exists())
        s.send_keys("space")
        s.wait_exit(30)
        self.assertEqual(s.exit_code("pat"), 0x50)
        shutil.rmtree(s.root)  # kept because of the mismatch

    def test_launch_is_retried_when_the_display_fails(self):
        d = Path(tempfile.mkdtemp(prefix="fake-dosbox-"))
        self.addCleanup(shutil.rmtree, d)
        real = shutil.which("dosbox")
        flaky, broken = d / "flaky", d / "broken"
        flaky.write_text("#!/bin/sh\n"
                         "if [ ! -e %s/once ]; then touch %s/once\n"
                         "  echo \"Exit to error: Can't init SDL Couldn't open X11 display\"; exit 1\n"
                         "fi\nexec %s \"$@\"\n" % (d, d, real))
        broken.write_text("#!/bin/sh\necho \"Exit to error: Can't init SDL Couldn't open X11 display\"\n"
                          "exit 1\n")
        for p in (flaky, broken):
            p.chmod(0o755)
        s = self.session(dosbox=str(flaky))
        s.write_file("EX.COM", com_exit(99))
        s.start(h.dos_run("EX", tag="x"))
        s.wait_exit(30)
        self.assertEqual(s.launch_attempts, 2)
        self.assertEqual(s.exit_code("x"), 99)

        s = self.session(dosbox=str(broken), launch_tries=3)
        with self.assertRaises(h.DisplayError):
            s.start(["exit"])
        self.assertEqual(s.launch_attempts, 3)

    def test_hung_program_is_killed(self):
        s = self.session()
        s.write_file("HANG.COM", HANG)
        s.start(["HANG"])
        t0 = time.monotonic()
        with self.assertRaises(h.HarnessTimeout):
            s.wait_exit(2)
        self.assertLess(time.monotonic() - t0, 15)
        self.assertFalse(s.running)
        self.assertTrue(s.keep)
        self.addCleanup(shutil.rmtree, s.root, True)

        s = self.session(timeout=3)  # the session's own hard limit
        s.write_file("HANG.COM", HANG)
        s.start(["HANG"])
        with self.assertRaises(h.HarnessTimeout):
            s.wait_exit()
        self.assertTrue(s.timed_out)
        self.assertFalse(s.running)
        self.addCleanup(shutil.rmtree, s.root, True)

    def test_waits_stop_when_dosbox_ends(self):
        s = self.session()
        s.write_file("EX.COM", com_exit(5))
        s.start(h.dos_run("EX", tag="x"))
        t0 = time.monotonic()
        with self.assertRaises(h.ProgramEnded):
            s.wait_stable(timeout=60)
        with self.assertRaises(h.ProgramEnded):
            s.wait_file("NEVER.TXT", 60)
        self.assertLess(time.monotonic() - t0, 20)
        self.assertEqual(s.exit_code("x"), 5)
        shutil.rmtree(s.root, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
