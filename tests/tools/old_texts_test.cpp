// old_texts_test.cpp — texts as old tools left them: terminal colours with
// broken escape sequences, manual pages saved with overstrike, DOS records
// padded with end-of-file marks, UTF-16 with a byte order mark, files in an
// encoding other than the one given, tables converted from GBK. Excerpts of
// Debian's fortunes-zh are the real fixtures.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "makedoc_fixture.h"

namespace {

using tooltest::MakedocTest;
using tooltest::Recode;

size_t LineCount(const std::string& s) {
  return static_cast<size_t>(std::count(s.begin(), s.end(), '\n'));
}

// fortunes-zh's chinese, line 1668: "ESC[;" is cut short by the ESC of the
// next sequence, which a terminal then reads whole, leaving "m来定制".
const std::string kBrokenEscape =
    "\u00a0\u00a0\u00a0 "
    "你可以通过\x1B[35;1m“~/.bashrc”\x1B[;\x1B[34;1mm来定制bash(1)\x1B[m的行为。\n";
const std::string kBrokenEscapeShown =
    "\u00a0\u00a0\u00a0 你可以通过“~/.bashrc”m来定制bash(1)的行为。\n";

// Two lines of 佳人 in fortunes-zh's tang300, every character of them also in Big5.
const std::string kPoem = "草木有本心，何求美人折？\n天寒翠袖薄，日暮倚修竹。\n";

// Each old text gives the same document as the clean text a terminal or
// DOS shows, and says what it left out.
TEST_F(MakedocTest, ReadsOldTextsAsTerminalsAndDosShowThem) {
  std::string record = "line one\r\nline two\r\n";
  record += std::string(128 - record.size(), '\x1A');
  struct Case {
    const char* what;
    std::string input;
    std::vector<std::string> args;
    std::string shown;  // the clean text it must equal
    const char* said;   // a line standard error must hold, or ""
  } cases[] = {
      {"an ESC inside a sequence ends it",
       kBrokenEscape,
       {"--strip-controls"},
       kBrokenEscapeShown,
       ""},
      {"colours and a bell removed",
       "\x1B[1;31mred\x1B[0m \x07ok\n",
       {"--strip-controls"},
       "red ok\n",
       ""},
      {"tabs stay", "\ta\x1B[m\n", {"--strip-controls"}, "\ta\n", ""},
      {"a form feed ends a line", "a\fb\n", {}, "a\nb\n", ""},
      {"overstrike bold", "N\bNA\bAM\bME\bE\n", {"--strip-controls"}, "NAME\n", ""},
      {"overstrike underline", "_\bf_\bi_\bl_\be\n", {"--strip-controls"}, "file\n", ""},
      {"double-width bold, two backspaces", "中\b\b中文\n", {"--strip-controls"}, "中文\n", ""},
      {"a final end-of-file mark", "a\r\nb\r\n\x1A", {}, "a\nb\n", ""},
      {"a line end after the mark",
       "a\x1A\n",
       {},
       "a\n",
       "the 1 byte after it (padding) was left out"},
      {"a 128-byte record padded with marks",
       record,
       {},
       "line one\nline two\n",
       "in.txt:3:1: note: the text ends at this DOS end-of-file mark (Ctrl-Z), as DOS reads it; "
       "the 107 bytes after it (padding) were left out"},
      {"what follows the mark is not read, even stripped",
       "kept\x1Alost\xFF\n",
       {"--strip-controls"},
       "kept\n",
       "in.txt:1:5: note: the text ends at this DOS end-of-file mark (Ctrl-Z), as DOS "
       "reads it; the 6 bytes after it were left out"},
      {"UTF-16LE by its mark; byte 1A inside 业",
       std::string("\xFF\xFE\x1A\x4E\n\0", 6),
       {},
       "业\n",
       ""},
      {"UTF-16BE by its mark", std::string("\xFE\xFF\x4E\x1A\0\n", 6), {}, "业\n", ""},
      {"UTF-16's own end-of-file mark",
       std::string("\xFF\xFE"
                   "A\0\x1A\0"
                   "B\0",
                   8),
       {},
       "A",
       "the 2 bytes after it were left out"},
      {"UTF-8's mark as before",
       "\xEF\xBB\xBF"
       "a\n",
       {},
       "a\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(c.shown), 0) << Err();
    std::vector<uint8_t> clean = tooltest::ReadBytes(Output());
    ASSERT_EQ(Run(c.input, c.args), 0) << Err();
    EXPECT_EQ(tooltest::ReadBytes(Output()), clean);
    EXPECT_NE(Err().find(c.said), std::string::npos) << Err();
  }
}

// Control characters are refused without --strip-controls, every line with
// them named up to ten, then counted, and the way out named first and last.
TEST_F(MakedocTest, RefusesControlCharactersWithoutFlooding) {
  EXPECT_EQ(Run("ok\n\x1B[1mbold\x1B[0m\nfine\nb\x01\x02\n"), makedoc::kExitFailed);
  EXPECT_NE(Err().find("4 control characters the viewer cannot show, in 2 lines"),
            std::string::npos)
      << Err();
  EXPECT_NE(Err().find("in.txt:2:1: 2 (U+001B first), at columns 1, 9\n"), std::string::npos)
      << Err();
  EXPECT_NE(Err().find("in.txt:4:2: 2 (U+0001 first), at columns 2, 3\n"), std::string::npos)
      << Err();

  std::string coloured;
  for (int i = 0; i < 25; ++i) coloured += "\x1B[32mgreen\x1B[m\n";
  EXPECT_EQ(Run(coloured), makedoc::kExitFailed);
  EXPECT_EQ(LineCount(Err()), 12u) << Err();
  EXPECT_NE(Err().find("in.txt:10:1: 2 (U+001B first)"), std::string::npos) << Err();
  EXPECT_EQ(Err().find("in.txt:11:1"), std::string::npos) << Err();
  std::string last = Err().substr(Err().rfind('\n', Err().size() - 2) + 1);
  EXPECT_EQ(last.rfind("  and 15 more lines (--strip-controls removes them", 0), 0u) << last;

  EXPECT_EQ(Run("N\bNAME\n"), makedoc::kExitFailed);
  EXPECT_NE(Err().find("reads backspace overstrike"), std::string::npos) << Err();
}

// Characters no font draws: ten of one kind told one by one, then a count.
TEST_F(MakedocTest, UndrawableCharactersWithoutFlooding) {
  std::string text;
  for (char32_t c = 0x10FF00; c < 0x10FF00 + 25; ++c) text += makedoc::EncodeUtf8(c) + "\n";
  EXPECT_EQ(Run(text), makedoc::kExitFailed);
  EXPECT_LE(LineCount(Err()), 12u) << Err();
  EXPECT_NE(Err().find("and 15 more characters: "), std::string::npos) << Err();
  EXPECT_NE(Err().find("25 characters cannot be drawn (--missing box draws a box instead)"),
            std::string::npos)
      << Err();
}

// A file in another Chinese encoding than the one given: the messages say
// which one reads it, the more plausible first.
TEST_F(MakedocTest, NamesTheEncodingThatReadsTheFile) {
  std::string big5 = Recode(kPoem, "BIG5");
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> args;
    const char* said;
  } cases[] = {
      {"Big5 given as GB18030: private use",
       big5,
       {"--encoding", "GB18030"},
       "so the encoding is probably wrong: the file decodes as BIG5 (--encoding BIG5)"},
      {"Big5 as UTF-8",
       big5,
       {},
       "the file decodes cleanly as BIG5 and as GB18030, more plausibly as BIG5 (--encoding BIG5 "
       "or --encoding GB18030)"},
      {"GB18030 as UTF-8", Recode(kPoem, "GB18030"), {}, "as GB18030"},
      {"UTF-16 given as UTF-8",
       Recode("\uFEFF" + kPoem, "UTF-16LE"),
       {"--encoding", "UTF-8"},
       "the file starts with the byte order mark of UTF-16LE (--encoding UTF-16LE, or no "
       "--encoding)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run(c.bytes, c.args), makedoc::kExitFailed);
    EXPECT_NE(Err().find(c.said), std::string::npos) << Err();
  }
  std::string gb = Recode(kPoem, "GB18030");
  EXPECT_EQ(gb.find("BIG5"), std::string::npos);
  EXPECT_EQ(Run(gb, {}), makedoc::kExitFailed);
  EXPECT_EQ(Err().find("more plausibly as BIG5"), std::string::npos) << Err();
}

// A table converted from GBK (a box line per column, as two-column box
// drawing needs) beside double-width characters: it falls apart with
// one-column box drawing. fortunes-zh's own tables line up that way, and
// curly quotes beside ideographs are ordinary prose.
TEST_F(MakedocTest, WarnsOfTablesThatWillNotLineUp) {
  const std::string table = "┌─┬─┐\n│茶│水│\n└─┴─┘\n";
  // fortunes-zh's chinese, lines 577 to 579 (of a package table).
  const std::string fortune =
      "    │mc      │V:65,   │1434 │文本模式的全屏文件管理器               │\n"
      "    │        │I:239   │     │                                       │\n"
      "    ├────────┼────────┼─────┼───────────────────────────────────────┤\n";
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> args;
    bool warned;
  } cases[] = {
      {"narrow box drawing beside ideographs", table, {}, true},
      {"--ambiguous wide", table, {"--ambiguous", "wide"}, false},
      {"the same table in GBK", Recode(table, "GBK"), {"--encoding", "GBK"}, false},
      {"curly quotes in prose", "他说：“好。”\n", {}, false},
      {"box drawing alone", "┌──┐\n", {}, false},
      {"a bar beside prose, no table", "  │ 复制文件到其他机器。\n  │\n", {}, false},
      {"a table drawn for one-column box lines", fortune, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(c.text, c.args), 0) << Err();
    bool warned =
        Err().find("in.txt:2:1: warning: box drawing takes one column here") != std::string::npos;
    EXPECT_EQ(warned, c.warned) << Err();
    if (c.warned) EXPECT_NE(Err().find("--ambiguous wide"), std::string::npos);
  }
}

// --split checks the whole text first: every undrawable character of every
// volume is named in one run and nothing is written; --missing box is the
// way out.
TEST_F(MakedocTest, SplitNamesEveryUndrawableCharacterInOneRun) {
  std::string text;
  for (int i = 1; i <= 2600; ++i) {
    text += i == 10 ? "\U0010FF01\n" : i == 2590 ? "\U0010FF02\n" : "line\n";
  }
  std::string base = dir_.Path("LONG.EXE");
  tooltest::WriteText(Input(), text);
  std::vector<std::string> args = {Input(), "-o",     base,  "--stub-file",
                                   Stub(),  "--stub", "110", "--split"};
  EXPECT_EQ(RunExactly(args), makedoc::kExitFailed);
  EXPECT_NE(Err().find("in.txt:10:1: error: U+10FF01"), std::string::npos) << Err();
  EXPECT_NE(Err().find("in.txt:2590:1: error: U+10FF02"), std::string::npos) << Err();
  EXPECT_NE(Err().find("2 characters cannot be drawn"), std::string::npos) << Err();
  EXPECT_TRUE(tooltest::ReadBytes(dir_.Path("LONG1.EXE")).empty());
  args.insert(args.end(), {"--missing", "box"});
  EXPECT_EQ(RunExactly(args), 0) << Err();
  EXPECT_FALSE(tooltest::ReadBytes(dir_.Path("LONG2.EXE")).empty());

  // A volume that cannot be written leaves every old volume as it was, and
  // no temporary file behind.
  tooltest::WriteText(dir_.Path("LONG1.EXE"), "old");
  std::remove(dir_.Path("LONG2.EXE").c_str());
  ASSERT_EQ(mkdir(dir_.Path("LONG2.EXE").c_str(), 0755), 0);
  EXPECT_EQ(RunExactly(args), makedoc::kExitFailed);
  EXPECT_NE(Err().find("LONG2.EXE: error: is a folder, not a file"), std::string::npos) << Err();
  EXPECT_EQ(tooltest::ReadBytes(dir_.Path("LONG1.EXE")), tooltest::Bytes("old"));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.Path("")))
    entries += entry.path().filename().string()[0] == '.';
  EXPECT_EQ(entries, 0u) << "a temporary file is left";
}

}  // namespace
