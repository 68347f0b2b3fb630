"""Documents as an archive, through the host tools alone (no DOSBox): the
text back out with doctext, from makedoc's texts exactly and from a
document drawn with other fonts approximately; documents behind another
stub's layout read by doctext, docshot and makedoc --from; one version into
the other and back; docshot's pages and sheet; and damaged files, cut in
each section, refused by every tool with the reader's message."""

import json
import os
import shutil
import struct
import subprocess
import tempfile
import unittest
import unicodedata
from pathlib import Path

from fixtures import docformat as fmt
from fixtures import documents as d
import harness as h
from fixtures import stubs

VERSIONS = d.VERSIONS

# The test texts of the round trips: each comes back exactly, but for what
# makedoc changes (NORMALISED: input, what comes back).
TEXTS = {
    "chinese": "中文文档：简体字，标点。\n第二行（括号）《书名》「引号」、顿号！\n",
    "box": "┌──┬──┐\n│甲│乙│\n├──┼──┤\n└──┴──┘\n╔═╗ ║ ╚═╝\n",
    "tabs": "\t缩进\tTab\tstops\n\t\ttwo tabs\nend\t\n",
    "punctuation": "，。！？；：ＡＢ１２　全角 and ,.!?;: half\n«Ça» über ±5° × ÷ → ←\n",
    "empty lines": "\n\nfirst two empty\n\n",
    "hangul from the stand-in font": "한국어 텍스트와 中文\n",
}
NORMALISED = {
    "CR LF line ends": ("一行\r\n二行\r\n", "一行\n二行\n"),
    "final Ctrl-Z": ("文字\n\x1a", "文字\n"),
    "no final line end": ("末行", "末行\n"),
}
BIG5_TEXT = "繁體中文：臺灣、香港。\n第二行（測試）\n"

# Round trips byte for byte in the source's encoding, from texts that hold
# characters a font draws alike: ” ‘ ’ — draw as ＂ ｀ ＇ – in the wide
# font, – ′ as ‒ ʹ in the narrow one. Name: (text, encoding, makedoc
# options, what comes back when it differs from the text).
LUNYU = ("子曰：“學而時習之，不亦說乎？有朋自遠方來，不亦樂乎？”\n"
         "曾子曰：‘吾日三省吾身——為人謀而不忠乎？’\n")
LOOK_ALIKES = {
    "UTF-8, ambiguous wide": (LUNYU, "utf-8", ("--ambiguous", "wide"), None),
    "UTF-8, ambiguous narrow": (LUNYU, "utf-8", (), None),
    "GBK, ” and ＂ in one text": ("他说：“好。”\n键入＂ｙ＂或＂ｎ＂——再按‘回车’。\n", "gbk", (), None),
    "GB18030, four-byte characters": ("㐀字——“引号”\n", "gb18030", (), None),
    "Big5": (LUNYU, "big5", (), None),
    "Big5 printf": ("“中”\n", "big5", (), None),
    # the rarer of its kind alone: makedoc adds the glyph or cell of the one
    # preferred to it, and doctext meets two bitmaps of that kind
    "GBK, ＂ without ”": ("键入＂ｙ＂或＂ｎ＂。\n", "gbk", (), None),
    "Big5, Greek capitals drawn as fullwidth Latin": ("希臘字母Α、Β、Γ與ｘ。\n", "big5", (), None),
    "a lone – among wide dashes": ("1990–1995年\n", "utf-8", ("--ambiguous", "wide"), None),
    "narrow dashes and primes": ("1990–1995, 5′30″, a − b\n", "utf-8", (), None),
    "a lone ⋅, and ‒ beside –": ("a⋅b; 1990‒95 – x\n", "utf-8", (), None),
    "narrow dashes beside the arrows' cells and a tab": ("↑\t1990‒95 – x ↓\n", "utf-8", (), None),
    "missing box, narrow and wide": ("a\u0378b\U0002FFFD\n", "utf-8", ("--missing", "box"),
                                     "a\ufffdb\ufffd\n"),
}

# Joins (--from A B, and --from A B --split) of documents holding characters
# drawn alike: the join comes back as its documents did. Name: the texts,
# each (text, makedoc options); the last joins every text of LOOK_ALIKES.
NARROW_DASHES = (("a – b\n", ()), ("c ‒ d\n", ()))
JOINS = {
    "– and ‒ moved off bytes the first document took": (("a°b\n", ()), ("x – y ‒ z\n", ())),
    "a lone – and a lone ‒": NARROW_DASHES,
    "a lone ‒ and a lone –": NARROW_DASHES[::-1],
    "a lone wide — and a lone wide –": (("—\n", ("--ambiguous", "wide")),
                                        ("–\n", ("--ambiguous", "wide"))),
    "the look-alike texts": tuple((text, options + (("--encoding", encoding.upper())
                                                    if encoding != "utf-8" else ()))
                                  for text, encoding, options, back in LOOK_ALIKES.values()
                                  if not back),
}

# Documents drawn with other fonts (another converter's), each recognised
# with its own family and those drawn from it left out of the references:
# WenQuanYi's bitmaps went into Unifont's ideographs and share their
# drawings with AR PL UMing's embedded strikes. Per group of fonts one call,
# as many documents at once: (file, size, least share of the double-width
# characters right, most share wrong without a mark). The floors are what
# this recognition reaches, a little below it; the aim is 99% right and
# fewer than 1 in 1000 wrong without a mark.
FONTS = "/usr/share/fonts/"
OTHER_FONTS = {
    "wenquanyi,unifont,ar pl": [
        ("X11/misc/wenquanyi_9pt.pcf", 12, 0.995, 0.003),
        ("X11/misc/wenquanyi_10pt.pcf", 13, 0.99, 0.003),
        ("X11/misc/wenquanyi_12pt.pcf", 16, 0.99, 0.003),
        ("truetype/arphic/uming.ttc", 16, 0.99, 0.003),
        ("truetype/wqy/wqy-zenhei.ttc", 16, 0.99, 0.003),
        ("truetype/wqy/wqy-zenhei.ttc", 14, 0.99, 0.003),  # its 。 a solid block
        ("truetype/wqy/wqy-zenhei.ttc", 12, 0.98, 0.003),  # its 杯 drawn as others' 林
    ],
    "noto": [
        ("opentype/noto/NotoSansCJK-Regular.ttc", 14, 0.99, 0.003),
        ("opentype/noto/NotoSerifCJK-Regular.ttc", 14, 0.985, 0.003),
    ],
}
FOREIGN_NARROW = ("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf", "13")
SAMPLE = Path(__file__).resolve().parents[3] / "samples" / "sample.txt"


def setUpModule():
    # doctext's cache of references, fresh for this run: what a change of
    # the recognising code draws is what the tests see
    cache = tempfile.mkdtemp(prefix="e2e-archive-cache-", dir=os.environ.get("E2E_TMPDIR") or None)
    os.environ["XDG_CACHE_HOME"] = cache
    unittest.addModuleCleanup(shutil.rmtree, cache, True)


def run(*args, ok=True):
    done = subprocess.run([str(a) for a in args], capture_output=True, timeout=120)
    if ok and done.returncode != 0:
        raise AssertionError("%s failed (%d):\n%s" % (" ".join(map(str, args)), done.returncode,
                                                      done.stderr.decode(errors="replace")))
    return done


class ArchiveTestCase(unittest.TestCase):
    def setUp(self):
        self.folder = Path(tempfile.mkdtemp(prefix="e2e-archive-",
                                            dir=os.environ.get("E2E_TMPDIR") or None))
        self.addCleanup(shutil.rmtree, self.folder, True)

    def make(self, name, text, version=130, *options, encoding="utf-8"):
        src = self.folder / (name + ".txt")
        src.write_bytes(text.encode(encoding))
        exe = self.folder / (name.upper() + ".EXE")
        run(d.tool("makedoc"), "--stub", version, *options, src, "-o", exe)
        return exe

    def doctext(self, exe, *options):
        return run(d.tool("doctext"), *options, exe)

    def shot(self, exe, *options):
        png = self.folder / ("%s-%d.png" % (exe.stem, len(list(self.folder.glob("*.png")))))
        run(d.tool("docshot"), *options, exe, "-o", png)
        return h.read_png(png)


class RoundTripTest(ArchiveTestCase):
    def test_makedoc_texts_come_back_exactly(self):
        cases = dict(NORMALISED, **{name: (text, text) for name, text in TEXTS.items()})
        for version in VERSIONS:
            for name, (text, back) in cases.items():
                with self.subTest(version=version, text=name):
                    done = self.doctext(self.make("t", text, version))
                    self.assertEqual(done.stdout.decode("utf-8"), back)
                    self.assertEqual(done.stderr, b"")

    def test_big5_text_comes_back_in_big5(self):
        exe = self.make("big5", BIG5_TEXT, 130, "--encoding", "BIG5", encoding="big5")
        self.assertEqual(self.doctext(exe, "--encoding", "BIG5").stdout, BIG5_TEXT.encode("big5"))
        refused = run(d.tool("doctext"), "--encoding", "ASCII", exe, ok=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn(b"ASCII cannot encode", refused.stderr)

    def test_look_alikes_come_back_in_the_source_encoding(self):
        for version in VERSIONS:
            for name, (text, encoding, options, back) in LOOK_ALIKES.items():
                with self.subTest(version=version, text=name):
                    encoded = "--encoding" if encoding != "utf-8" else None
                    make = options + ((encoded, encoding.upper()) if encoded else ())
                    exe = self.make("t", text, version, *make, encoding=encoding)
                    done = self.doctext(exe, *((encoded, encoding.upper()) if encoded else ()))
                    self.assertEqual(done.stdout, (back or text).encode(encoding))
                    boxes = (back or text).count("\ufffd")
                    self.assertEqual(done.stderr.decode(), "" if not boxes else
                                     "doctext: %s: %d characters drawn as a box (no font had "
                                     "them) and written as U+FFFD\n" % (exe, boxes))

    def test_from_keeps_the_glyph_a_lone_look_alike_needs(self):
        text = LOOK_ALIKES["GBK, ＂ without ”"][0]
        exe = self.make("lone", text, 130, "--encoding", "GBK", encoding="gbk")
        glyphs = len(fmt.split(exe.read_bytes()).glyphs)
        self.assertEqual(glyphs, len(set(text.strip())) + 1)  # and ”, unused
        for step, version in enumerate((110, 130, 130)):  # again and again: it does not grow
            out = self.folder / ("FROM%d.EXE" % step)
            run(d.tool("makedoc"), "--stub", version, "--from", exe, "-o", out)
            self.assertEqual(len(fmt.split(out.read_bytes()).glyphs), glyphs)
            done = self.doctext(out, "--encoding", "GBK")
            self.assertEqual((done.stdout, done.stderr), (text.encode("gbk"), b""))
            exe = out
        # joined and cut again: the glyphs drawn alike keep their order and
        # the one the text does not use (＂ before ” in the second text)
        second = "先＂后”。\n"
        other = self.make("both", second, 130, "--ambiguous", "wide")
        for options, out in ((("--from", exe, other), "JOINED.EXE"),
                             (("--from", other, "--split"), "CUT.EXE")):
            with self.subTest(options=options[-1]):
                target = self.folder / out
                run(d.tool("makedoc"), *options, "-o", target)
                first = self.folder / (target.stem + "1.EXE") if "--split" in options else target
                want = second if "--split" in options else text + second
                self.assertEqual(self.doctext(first).stdout.decode("utf-8"), want)

    def test_joins_come_back_as_their_documents(self):
        for version in VERSIONS:
            for name, texts in JOINS.items():
                parts = []
                for i, (text, options) in enumerate(texts):
                    encoding = options[-1].lower() if "--encoding" in options else "utf-8"
                    parts.append(self.make("p%d" % i, text, version, *options, encoding=encoding))
                want = "".join(text for text, options in texts)
                for split in ((), ("--split",)):
                    with self.subTest(version=version, join=name, split=bool(split)):
                        out = Path(tempfile.mkdtemp(dir=self.folder)) / "J.EXE"
                        run(d.tool("makedoc"), "--stub", version, "--from", *parts, *split, "-o", out)
                        volumes = sorted(out.parent.glob("J?*.EXE")) if split else [out]
                        self.assertEqual(run(d.tool("doctext"), *volumes).stdout.decode("utf-8"),
                                         want)

    def test_a_volume_full_of_glyphs_keeps_the_look_alike_its_text_needs(self):
        # ＂ and 20 ideographs, then lines of 21 more: a volume without ” for
        # ＂ would take 104 lines, 2184 glyphs, as many as a payload holds
        hanzi = []
        for code in range(0xB0A1, 0xD7FA):
            try:
                hanzi.append(struct.pack(">H", code).decode("gb2312"))
            except UnicodeDecodeError:
                pass
        text = "".join("＂" * (k == 0) + "".join(hanzi[21 * k - (k > 0):21 * k + 20]) + "\n"
                       for k in range(110))
        self.assertEqual(len(set(text[:-1].replace("\n", ""))), 20 + 21 * 109 + 1)
        for version in VERSIONS:
            with self.subTest(version=version):
                exe = self.make("f%d" % version, text, version, "--split")
                again = self.folder / ("A%d.EXE" % version)
                run(d.tool("makedoc"), "--stub", 240 - version, "--from", exe, "--split", "-o", again)
                for menu in (exe, again):
                    volumes = sorted(self.folder.glob(menu.stem + "?*.EXE"))
                    self.assertEqual(run(d.tool("doctext"), *volumes).stdout.decode("utf-8"), text)
        # in one document there is no room for ”: said, and read back as ”
        src = self.folder / "full.txt"
        src.write_text("".join(text.splitlines(True)[:104]), encoding="utf-8")  # 2184 glyphs
        done = run(d.tool("makedoc"), src, "-o", self.folder / "FULL.EXE")
        self.assertIn("no glyph, cell or memory is left to tell U+FF02 '＂'", done.stderr.decode())
        self.assertTrue(self.doctext(self.folder / "FULL.EXE").stdout.decode().startswith("”"))

    def test_report_names_the_ties_it_decided(self):
        exe = self.make("t", "“中”\n", 130, "--ambiguous", "wide")
        report = self.doctext(exe, "--report").stderr.decode()
        self.assertIn("1 bitmap drawn exactly alike by several characters", report)
        self.assertIn("glyph 2 at line 1, column 3: U+201D '”'; also U+FF02 '＂'", report)
        self.assertIn("0 bitmaps matched only approximately", report)
        self.assertIn("saved settings", report)
        plain = self.doctext(self.make("t", "ab\n", 110), "--report").stderr.decode()
        self.assertIn("0 glyphs, 3 bytes of text, 1 line\n", plain)
        self.assertNotIn("saved settings", plain)  # 1.10 saves none

    def test_output_file(self):
        out = self.folder / "out.txt"
        run(d.tool("doctext"), self.make("t", TEXTS["chinese"]), "-o", out)
        self.assertEqual(out.read_text(encoding="utf-8"), TEXTS["chinese"])


class ForeignFontTest(ArchiveTestCase):
    def test_documents_drawn_with_other_fonts(self):
        text = SAMPLE.read_text(encoding="utf-8").replace("\r\n", "\n")
        wide = [i for i, c in enumerate(text) if unicodedata.east_asian_width(c) in "WF"]
        for left_out, fonts in OTHER_FONTS.items():
            exes = [self.make("f%d" % i, text, 130, "--cjk-font", FONTS + font, "--cjk-size", size)
                    for i, (font, size, _, _) in enumerate(fonts)]
            done = run(d.tool("doctext"), "--report=json", "--without-font", left_out, *exes,
                       "-o", str(self.folder / "out") + "/")
            reports = [json.loads(line) for line in done.stderr.decode().splitlines()
                       if line.startswith("{")]
            for (font, size, least, most), exe, report in zip(fonts, exes, reports):
                with self.subTest(font=font, size=size):
                    got = (self.folder / "out" / (exe.stem + ".TXT")).read_text(encoding="utf-8")
                    self.assertEqual(len(got), len(text))
                    self.assertEqual([c for c in got if ord(c) < 0x7F],
                                     [c for c in text if ord(c) < 0x7F])
                    marked = {b["best"]["char"] for b in report["bitmaps"]
                              if b["marked"] and b["best"]}
                    right = sum(text[i] == got[i] for i in wide) / len(wide)
                    silent = sum(text[i] != got[i] and got[i] not in marked | {"\ufffd"}
                                 for i in wide) / len(wide)
                    print("%s at %d px: %.1f%% of %d right, %.1f%% wrong without a mark, "
                          "%d marked" % (font, size, 100 * right, len(wide), 100 * silent,
                                         report["marked"]))
                    self.assertGreaterEqual(right, least)
                    self.assertLessEqual(silent, most)

    def test_variant_forms_outside_the_texts_set_are_marked(self):
        # AR PL UMing draws 眾 and 啟 as the other fonts draw the variants 衆
        # and 啓, which Big5 does not hold: in a traditional text such a
        # reading is a guess, never given unmarked
        text = ("文鼎公眾授權書：本授權書適用於大眾。\n"
                "群眾與公眾都可以開啟這份文件，啟動之前請先閱讀。\n"
                "這是一份繁體中文的說明，讓眾人知道怎樣使用這些字型。\n")
        exe = self.make("variants", text, 130, "--cjk-font", FONTS + "truetype/arphic/uming.ttc",
                        "--cjk-size", "16")
        done = self.doctext(exe, "--report=json", "--without-font", "wenquanyi,unifont,ar pl")
        report = next(json.loads(line) for line in done.stderr.decode().splitlines()
                      if line.startswith("{"))
        marked = {b["best"]["char"] for b in report["bitmaps"] if b["marked"] and b["best"]}
        got = done.stdout.decode("utf-8")
        self.assertEqual(len(got), len(text))
        for want, read in zip(text, got):
            if want in "眾啟" and read != want:
                self.assertIn(read, marked | {"\ufffd"})

    def test_closing_brackets_follow_their_openers(self):
        # WenQuanYi Zen Hei at 14 px draws 」 and 』 so alike that each
        # alone reads as the other; what they close tells them apart
        text = ("他說：「今天的天氣很好，我們出去走走吧。」她回答：「好啊，等我一下。」\n" * 12 +
                "老師問：「你讀過『紅樓夢』嗎？」學生說：「讀過『水滸傳』，還沒讀過那本。」\n"
                "書上寫著「請看『附錄』的說明」這幾個字。\n")
        exe = self.make("brackets", text, 130, "--cjk-font", FONTS + "truetype/wqy/wqy-zenhei.ttc",
                        "--cjk-size", "14")
        got = self.doctext(exe, "--without-font", "wenquanyi,unifont,ar pl").stdout.decode("utf-8")
        brackets = lambda t: [c for c in t if c in "「」『』"]
        self.assertEqual(brackets(got), brackets(text))

    def test_a_narrow_font_and_the_report_of_near_matches(self):
        text = "中文，字体 «Ça» ±5° → ←\n"
        exe = self.make("foreign", text, 130, "--cjk-font",
                        FONTS + "X11/misc/wenquanyi_10pt.pcf", "--cjk-size", "13",
                        "--narrow-font", FOREIGN_NARROW[0], "--narrow-size", FOREIGN_NARROW[1])
        done = self.doctext(exe, "--report", "--without-font", "wenquanyi,unifont,ar pl")
        self.assertEqual(len(done.stdout.decode("utf-8")), len(text))
        report = done.stderr.decode("utf-8")
        self.assertRegex(report, r"\d+ bitmaps matched only approximately \(likeness, best, next\):")
        self.assertRegex(report, r"glyph \d+ at line 1, column \d+: 0\.\d\d U\+[0-9A-F]{4} '.'"
                                 r"; next U\+[0-9A-F]{4} '.' 0\.\d\d; confidence 0\.\d\d")
        self.assertRegex(report, r"cell [0-9A-F]{2}h at line 1, column \d+: 0\.\d\d ")

    def test_a_high_threshold_gives_replacement_characters(self):
        exe = self.make("foreign", "中文字体\n", 130, "--cjk-font",
                        FONTS + "X11/misc/wenquanyi_10pt.pcf", "--cjk-size", "13")
        done = self.doctext(exe, "--threshold", "0.99", "--without-font", "wenquanyi,unifont,ar pl")
        self.assertEqual(done.stdout.decode("utf-8"), "\ufffd" * 4 + "\n")
        self.assertIn(b"4 of 4 characters recognised as nothing", done.stderr)


class ManyDocumentsTest(ArchiveTestCase):
    """Several documents in one call: one text each into a folder, a bad
    one named and passed over; joined in order otherwise."""

    def test_into_a_folder_and_joined(self):
        volumes = [self.make("v%d" % i, "第%d卷\n" % i) for i in range(1, 4)]
        bad = self.folder / "BAD.EXE"
        bad.write_bytes(volumes[0].read_bytes()[:5000])
        done = run(d.tool("doctext"), volumes[0], bad, *volumes[1:], "-o", str(self.folder / "texts") + "/",
                   ok=False)
        self.assertEqual(done.returncode, 1)
        self.assertEqual(sorted(p.name for p in (self.folder / "texts").iterdir()),
                         ["V1.TXT", "V2.TXT", "V3.TXT"])
        self.assertEqual((self.folder / "texts" / "V2.TXT").read_text(encoding="utf-8"), "第2卷\n")
        self.assertIn(str(bad).encode(), done.stderr)
        self.assertIn(b"doctext: 1 of 4 documents failed\n", done.stderr)
        joined = run(d.tool("doctext"), *volumes)
        self.assertEqual(joined.stdout.decode("utf-8"), "第1卷\n第2卷\n第3卷\n")
        out = self.folder / "all.txt"
        refused = run(d.tool("doctext"), volumes[0], bad, "-o", out, ok=False)
        self.assertEqual(refused.returncode, 1)
        self.assertFalse(out.exists())  # a join with a volume missing is no text of the work

    def test_standard_input_line_ends_and_names(self):
        exe = self.make("t", "甲\n乙\n")
        done = subprocess.run([str(d.tool("doctext")), "--crlf", "-", "-o", "-"],
                              input=exe.read_bytes(), capture_output=True, timeout=60)
        self.assertEqual(done.stdout, "甲\r\n乙\r\n".encode("utf-8"))
        twice = run(d.tool("doctext"), exe, self.folder / "x" / exe.name, "-o", str(self.folder / "o") + "/",
                    ok=False)
        self.assertEqual(twice.returncode, 2)
        self.assertIn(b"would both be written to", twice.stderr)


class VersionsAndLayoutsTest(ArchiveTestCase):
    def other_layout(self, exe: Path, version: int) -> Path:
        """The payload of ``exe`` behind a stand-in for another stub, with
        the settings of ``exe``."""
        data = exe.read_bytes()
        parts = fmt.split(data)
        sync_at, colour_at = fmt.setting_offsets(data)
        settings = (data[sync_at], data[colour_at], data[colour_at + 1])
        other = self.folder / ("OTHER%d.EXE" % version)
        other.write_bytes(fmt.other_stub(version, settings) +
                          fmt.payload(parts.font, parts.glyphs, parts.text))
        return other

    def test_other_stubs_layout_is_read_by_every_tool(self):
        text = TEXTS["chinese"] + TEXTS["box"]
        for version in VERSIONS:
            with self.subTest(version=version):
                ours = self.make("ours%d" % version, text, version)
                other = self.other_layout(ours, version)
                self.assertEqual(self.doctext(other).stdout.decode("utf-8"), text)
                same = ("--keys", "End", "--path", "C:\\DOC.EXE")  # the status line names it
                self.assertEqual(self.shot(other, *same), self.shot(ours, *same))
                converted = self.folder / "CONV.EXE"
                run(d.tool("makedoc"), "--stub", version, "--from", other, "-o", converted)
                self.assertEqual(converted.read_bytes(), ours.read_bytes())

    def test_110_to_130_and_back_is_the_original(self):
        original = self.make("orig", TEXTS["chinese"] + TEXTS["tabs"], 110)
        to130, back = self.folder / "TO130.EXE", self.folder / "BACK.EXE"
        run(d.tool("makedoc"), "--stub", "130", "--from", original, "-o", to130)
        run(d.tool("makedoc"), "--stub", "110", "--from", to130, "-o", back)
        self.assertEqual(back.read_bytes(), original.read_bytes())
        self.assertEqual(self.doctext(to130).stdout, self.doctext(original).stdout)
        self.assertEqual(fmt.split(to130.read_bytes()).text[-1:], b"\0")

    def test_saved_settings_kept_between_130_documents(self):
        source = bytearray(self.make("saved", TEXTS["chinese"]).read_bytes())
        sync_at, colour_at = fmt.setting_offsets(bytes(source))
        source[sync_at], source[colour_at:colour_at + 2] = 0x2D, b"\x01\x3e"
        saved = self.folder / "SAVED.EXE"
        saved.write_bytes(bytes(source))
        for version, kept in ((130, (0x2D, b"\x01\x3e")), (110, None)):
            with self.subTest(target=version):
                out = self.folder / ("T%d.EXE" % version)
                run(d.tool("makedoc"), "--stub", version, "--from", saved, "-o", out)
                data = out.read_bytes()
                stub = stubs.stub(version)
                s, c = fmt.setting_offsets(data)
                want = kept or (stub[s], stub[c:c + 2])
                self.assertEqual((data[s], data[c:c + 2]), want)

    def test_a_line_end_of_the_target_inside_a_line_is_refused(self):
        parts = fmt.split(self.make("cr", "ab\n").read_bytes())
        exe = self.folder / "CR.EXE"
        exe.write_bytes(stubs.document(130, b"a\rb\0", parts.font, parts.glyphs))
        done = run(d.tool("makedoc"), "--stub", "110", "--from", exe, "-o", self.folder / "X.EXE",
                   ok=False)
        self.assertEqual(done.returncode, 1)
        self.assertIn(b"CR.EXE:1:2: error: the line holds byte 13", done.stderr)
        self.assertFalse((self.folder / "X.EXE").exists())


class PagesTest(ArchiveTestCase):
    def test_one_picture_per_page_as_pgdn_shows_them(self):
        docs = {v: self.make("pages%d" % v, d.TEXT, v) for v in VERSIONS}
        for version, adapter, size in ((130, "vga", (640, 480)), (130, "cga", (640, 400)),
                                       (110, "ega", (640, 480)), (110, "herc", (640, 480))):
            with self.subTest(version=version, adapter=adapter):
                exe = docs[version]
                out = self.folder / adapter / "P.png"
                out.parent.mkdir()
                done = run(d.tool("docshot"), "--adapter", adapter, "--pages", "--sheet",
                           "--aspect", exe, "-o", out)
                pages = sorted(out.parent.glob("P-*.png"))
                last = self.shot(exe, "--adapter", adapter, "--keys", "End")
                presses = 0
                while self.shot(exe, "--adapter", adapter, "--keys",
                                ",".join(["PgDn"] * presses) or "Home") != last:
                    presses += 1
                self.assertEqual(len(pages), presses + 1)
                self.assertEqual([p.name for p in pages],
                                 ["P-%03d.png" % n for n in range(1, presses + 2)])
                self.assertEqual(h.read_png(pages[0]).size, size)
                self.assertTrue(out.exists())
                self.assertIn(b"%d pages" % len(pages), done.stderr)

    def test_scale_and_aspect_of_one_picture(self):
        exe = self.make("one", TEXTS["chinese"])
        cases = (("cga", [], (640, 200)), ("cga", ["--aspect"], (640, 400)),
                 ("ega", ["--aspect"], (640, 480)), ("herc", ["--aspect"], (640, 480)),
                 ("vga", ["--aspect", "--scale", "2"], (1280, 960)))
        for adapter, options, size in cases:
            with self.subTest(adapter=adapter, options=options):
                self.assertEqual(self.shot(exe, "--adapter", adapter, *options).size, size)


class DamagedFilesTest(ArchiveTestCase):
    def test_every_tool_tells_where_the_file_ends(self):
        whole = self.make("whole", TEXTS["chinese"]).read_bytes()
        at = fmt.payload_offset(whole)
        glyphs = at + fmt.FONT_BYTES + fmt.COUNT_BYTES
        count = len(fmt.split(whole).glyphs)
        cuts = {
            "stub only": (at, "no payload"),
            "in the font": (at + 1000, "1000 bytes into the font"),
            "in the count": (at + fmt.FONT_BYTES + 1, "inside the glyph count"),
            "in the glyphs": (glyphs + 45, "the glyph count says %d glyphs" % count),
            "after the glyphs": (glyphs + fmt.GLYPH_BYTES * count, "right after the"),
        }
        for name, (size, says) in cuts.items():
            cut = self.folder / "CUT.EXE"
            cut.write_bytes(whole[:size])
            for tool, args in (("doctext", [cut]),
                               ("makedoc", ["--from", cut, "-o", self.folder / "OUT.EXE"]),
                               ("docshot", ["--pages", cut, "-o", self.folder / "o.png"])):
                with self.subTest(cut=name, tool=tool):
                    done = run(d.tool(tool), *args, ok=False)
                    self.assertEqual(done.returncode, 1, done.stderr)
                    self.assertIn(says.encode(), done.stderr)
                    self.assertFalse((self.folder / "OUT.EXE").exists())


class ReadAsTheViewerDoesTest(ArchiveTestCase):
    """Every tool finds the payload and the text where the viewer does: at
    the offset the stub records, whatever the size its header states, and
    behind 30 x N bytes of glyphs taken in 16 bits."""

    def test_every_tool_reads_what_the_viewer_shows(self):
        whole = self.make("whole", "hello\nsecond line\n").read_bytes()
        ff01 = bytearray(whole)
        ff01[2:4] = b"\xff\x01"  # 511 bytes in the last page
        parts = fmt.split(whole)
        skipped = parts.stub + parts.font + struct.pack("<H", 2185) + b"ABCDEFGHIJKLMN" + \
            fmt.text_of(130, [b"hello", b"second line"])
        for name, damaged in (("header bytes 2-3 FF 01", bytes(ff01)), ("count 2185", skipped)):
            exe = self.folder / "ODD.EXE"
            exe.write_bytes(damaged)
            with self.subTest(case=name, tool="doctext"):
                self.assertEqual(self.doctext(exe).stdout, b"hello\nsecond line\n")
            with self.subTest(case=name, tool="makedoc --from"):
                out = self.folder / "FROM.EXE"
                run(d.tool("makedoc"), "--from", exe, "-o", out)
                self.assertEqual(fmt.split(out.read_bytes()).text,
                                 fmt.text_of(130, [b"hello", b"second line"]))
            with self.subTest(case=name, tool="docshot"):
                same_name = ("--path", "C:\\DOC.EXE")  # the status line names the file
                self.assertEqual(self.shot(exe, *same_name).rows,
                                 self.shot(self.folder / "WHOLE.EXE", *same_name).rows)
