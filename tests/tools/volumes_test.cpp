// volumes_test.cpp — --split's volumes at chapter headings and the menu
// NAME.EXE written beside them: the heading rule, --chapter, the cut that
// leaves a volume at least half full, the table of contents, --no-menu and
// the memory each volume gives up to the menu.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "docfile/docfile.h"
#include "makedoc/chapters.h"
#include "makedoc/char_coding.h"
#include "makedoc/joined_documents.h"
#include "makedoc/volume_menu.h"
#include "makedoc_fixture.h"
#include "payload/format.h"

namespace {

using tooltest::MakedocTest;

std::vector<makedoc::DocumentLine> Lines(const std::vector<std::u32string>& texts) {
  std::vector<makedoc::DocumentLine> lines;
  for (const std::u32string& t : texts) lines.push_back({t, (int)lines.size() + 1, 1, 0});
  return lines;
}

TEST(ChapterHeadings, FollowTheStatedRule) {
  struct Case {
    std::u32string line;
    bool heading;
  };
  const Case cases[] = {
      {U"第十二回 宴桃园豪杰三结义", true}, {U"　第三章", true},     {U"卷二", true},
      {U"第１０节 數字", true},             {U"CHAPTER 3", true},     {U"Chapter IV. The End", true},
      {U"Part 2", true},                    {U"第三者插足", false},   {U"我第一回来", false},
      {U"卷", false},                       {U"Chapters 3", false},   {U"PART TWO", false},
      {U"CHAPTER3", false},                 {U"", false},
  };
  std::vector<std::u32string> texts;
  for (const Case& c : cases) texts.push_back(c.line);
  std::vector<bool> found = makedoc::FindHeadings(Lines(texts), "");
  for (size_t i = 0; i < texts.size(); ++i)
    EXPECT_EQ(found[i], cases[i].heading) << "line " << i + 1;
}

TEST(ChapterHeadings, PatternOfTheUser) {
  std::vector<bool> found = makedoc::FindHeadings(Lines({U"== One", U"text", U" == Two"}), "^== ");
  EXPECT_EQ(found, (std::vector<bool>{true, false, false}));
  EXPECT_THROW(makedoc::FindHeadings(Lines({U"x"}), "(unclosed"), makedoc::ToolError);
}

// The look-alikes a volume's characters bring along count against its
// limits: at most four glyphs and three cells beyond ASCII, ＂ bringing ”
// (a glyph even where ” is a cell), – bringing — and − (cells, as – is).
TEST(PlanVolumes, CountsTheCompanionsOfEachCharacter) {
  struct Case {
    const char* what;
    std::vector<std::u32string> lines;
    std::vector<size_t> ends;  // of the volumes
  };
  const Case cases[] = {
      {"a companion that does not fit cuts", {U"甲乙丙", U"＂"}, {1, 2}},
      {"one the text holds counts once", {U"甲乙”", U"＂"}, {2}},
      {"one drawn as a cell in the text is a glyph too", {U"甲乙”", U"丙＂"}, {1, 2}},
      {"the companions of a single-width one", {U"a–", U"é"}, {1, 2}},
      {"a line that fits alone opens a volume without them", {U"甲乙丙＂"}, {1}},
      {"none counted: the volume as full as it goes", {U"甲乙丙", U"＂"}, {2}},
  };
  makedoc::Limits limits;
  limits.max_lines = limits.max_text_bytes = 100;
  limits.free_cells = 3;
  limits.max_glyphs = 4, limits.budget_bytes = 1u << 30;
  makedoc::CharWidths widths("UTF-8", makedoc::AmbiguousWidth::kNarrow);
  makedoc::Companions companions = {{U'＂', {U'”'}}, {U'–', {U'—', U'−'}}};
  for (const Case& c : cases) {
    std::vector<makedoc::Volume> planned = makedoc::PlanVolumes(
        Lines(c.lines), limits, widths, true, "t.txt", {}, nullptr,
        std::string(c.what).rfind("none", 0) == 0 ? nullptr : &companions);
    std::vector<size_t> ends;
    for (const makedoc::Volume& v : planned) ends.push_back(v.end);
    EXPECT_EQ(ends, c.ends) << c.what;
  }
}

// A work whose headings draw more distinct characters than one payload
// holds keeps its menu: from the first entry that would pass the glyphs
// (or the free cells) on, entries end before a character without room, and
// later ones keep the characters already taken.
TEST(MenuEntries, EndWhereTheMenuHasNoRoomLeft) {
  struct Case {
    const char* what;
    char32_t first;  // the headings' characters: first, first + 1, ...
    size_t room;
  };
  const Case cases[] = {
      {"glyphs", U'一', payload::kMaxGlyphs},
      {"cells", U'Ā', makedoc::FreeCellBytes(110).size()},
  };
  makedoc::CharWidths widths("UTF-8", makedoc::AmbiguousWidth::kNarrow);
  for (const Case& c : cases) {
    std::vector<std::u32string> texts;
    std::vector<makedoc::Volume> volumes;
    char32_t next = c.first;
    while ((size_t)(next - c.first) < c.room + 200) {
      std::u32string heading;
      for (int i = 0; i < 30; ++i) heading += next++;
      volumes.push_back({texts.size(), texts.size() + 1});
      texts.push_back(heading);
    }
    texts.push_back(texts[0]);  // a last volume that takes no more room
    volumes.push_back({texts.size() - 1, texts.size()});
    size_t cut_from = 0;
    std::vector<makedoc::DocumentLine> entries =
        makedoc::MenuEntries(Lines(texts), volumes, {}, widths, 110, &cut_from);
    std::set<char32_t> drawn;
    for (const makedoc::DocumentLine& e : entries)
      for (char32_t ch : e.chars.str())
        if (ch >= c.first) drawn.insert(ch);
    EXPECT_EQ(drawn.size(), c.room) << c.what;
    EXPECT_EQ(cut_from, c.room / 30 + 1) << c.what;
    EXPECT_EQ(entries.back().chars.str().size(), entries.front().chars.str().size()) << c.what;
  }
}

class VolumesTest : public MakedocTest {
 protected:
  // `chapters` chapters of `length` lines each, headed "CHAPTER N".
  std::string Chapters(int chapters, int length) {
    std::string text;
    for (int c = 1; c <= chapters; ++c) {
      text += "CHAPTER " + std::to_string(c) + " Title\n";
      for (int i = 1; i < length; ++i) text += "line " + std::to_string(i) + "\n";
    }
    return text;
  }
  std::string Volume(int k) const { return dir_.Path("OUT" + std::to_string(k) + ".EXE"); }
  // The lines of a file makedoc wrote, as the viewer reads them.
  static std::vector<std::string> LinesOf(const std::string& path) {
    return docfile::SplitLines(docfile::OpenDocument(path, 110)).lines;
  }
};

// Chapters of 1000 lines: the third would pass 2499 lines, and cutting
// before its heading leaves the volume 80% full.
TEST_F(VolumesTest, CutsBeforeTheLastHeadingThatLeavesTheVolumeHalfFull) {
  ASSERT_EQ(Run(Chapters(5, 1000), {"--stub", "110", "--split"}), 0) << Err();
  EXPECT_EQ(out_.str(), Output() + "\n" + Volume(1) + "\n" + Volume(2) + "\n" + Volume(3) + "\n");
  EXPECT_EQ(LinesOf(Volume(1)).size(), 2000u);
  EXPECT_EQ(LinesOf(Volume(2)).front(), "CHAPTER 3 Title");
  EXPECT_EQ(LinesOf(Volume(3)).front(), "CHAPTER 5 Title");
}

// A heading that would leave the volume under half full is passed over,
// and so are lines --chapter does not take for headings: the volume is cut
// where it is full.
TEST_F(VolumesTest, KeepsFillingWhenNoHeadingServes) {
  ASSERT_EQ(Run(Chapters(2, 1500), {"--stub", "110", "--split"}), 0) << Err();
  EXPECT_EQ(LinesOf(Volume(1)).size(), 1500u);
  ASSERT_EQ(Run(Chapters(2, 1500), {"--stub", "110", "--split", "--chapter", "^none$"}), 0);
  EXPECT_EQ(LinesOf(Volume(1)).size(), 2499u);
  ASSERT_EQ(Run(Chapters(1, 200) + Chapters(1, 3000), {"--stub", "110", "--split"}), 0) << Err();
  EXPECT_EQ(LinesOf(Volume(1)).size(), 2499u) << "a cut at line 201 would leave it 8% full";
  EXPECT_EQ(Run("x\n", {"--split", "--chapter", "(unclosed"}), makedoc::kExitFailed);
  EXPECT_NE(Err().find("--chapter"), std::string::npos) << Err();
}

// The menu is the build's menu program with the table of contents as its
// text: each volume's number and its first heading (or first line).
TEST_F(VolumesTest, MenuListsTheVolumesByTheirHeadings) {
  std::string text = "  \nForeword\n" + Chapters(5, 1000);
  ASSERT_EQ(Run(text, {"--stub", "110", "--split"}), 0) << Err();
  docfile::Document menu = docfile::OpenDocument(Output());
  EXPECT_TRUE(menu.image.menu);
  EXPECT_EQ(menu.version, 110);
  EXPECT_EQ(docfile::SplitLines(menu).lines,
            (std::vector<std::string>{" 1  CHAPTER 1 Title", " 2  CHAPTER 3 Title",
                                      " 3  CHAPTER 5 Title"}));
  ASSERT_EQ(Run("\t\n  first line \n\nsecond\n", {"--stub", "110", "--split"}), 0) << Err();
  EXPECT_EQ(LinesOf(Output()), std::vector<std::string>{" 1  first line"});
  EXPECT_FALSE(docfile::OpenDocument(Volume(1), 110).image.menu);
}

TEST_F(VolumesTest, NoMenuWritesTheVolumesAlone) {
  ASSERT_EQ(Run(Chapters(3, 1000), {"--stub", "110", "--split", "--no-menu"}), 0) << Err();
  EXPECT_EQ(out_.str(), Volume(1) + "\n" + Volume(2) + "\n");
  EXPECT_FALSE(tooltest::Exists(Output()));
}

// While a volume runs the menu keeps its block and its environment; with
// lines of 100 bytes the first volume of a memory-bound text holds about
// that much less text than without a menu.
TEST_F(VolumesTest, VolumesGiveUpWhatTheMenuKeeps) {
  std::vector<uint8_t> menu = tooltest::ReadBytes(makedoc::FindMenu(110));
  uint32_t kept = makedoc::MenuKeptBytes(menu);
  EXPECT_LE(kept - makedoc::kMenuEnvironmentBytes, 16384u);
  std::string text;
  for (int i = 0; i < 1000; ++i) text += std::string(99, 'x') + "\n";
  ASSERT_EQ(Run(text, {"--stub", "110", "--split", "--memory", "80", "--no-menu"}), 0) << Err();
  size_t alone = LinesOf(Volume(1)).size();
  ASSERT_EQ(Run(text, {"--stub", "110", "--split", "--memory", "80"}), 0) << Err();
  size_t with_menu = LinesOf(Volume(1)).size();
  EXPECT_NEAR((double)(alone - with_menu), kept / 101.0, 1.5);
}

}  // namespace

namespace {

// What each line draws: per character its cell's or glyph's bitmap, so two
// documents that code the same text differently compare equal.
std::vector<std::vector<std::vector<uint8_t>>> DrawnLines(const std::string& path) {
  docfile::Document doc = docfile::OpenDocument(path);
  std::vector<std::vector<std::vector<uint8_t>>> drawn;
  for (const std::string& line : docfile::SplitLines(doc).lines) {
    std::vector<std::vector<uint8_t>> chars;
    for (size_t i = 0; i < line.size(); ++i) {
      uint8_t b = (uint8_t)line[i];
      bool code = IsLeadByte(b) && i + 1 < line.size() &&
                  (doc.version == 110 || IsLeadByte((uint8_t)line[i + 1]));
      if (code) {
        int index = (b - kFirstLeadByte) * kCodesPerLead + ((uint8_t)line[++i] - kFirstLeadByte);
        docfile::Glyph g = doc.GlyphBitmap((size_t)index);
        chars.emplace_back(g.begin(), g.end());
      } else {
        docfile::Cell c = doc.CellBitmap(b);
        chars.emplace_back(c.begin(), c.end());
      }
    }
    drawn.push_back(chars);
  }
  return drawn;
}

class JoinTest : public VolumesTest {
 protected:
  // makedoc with the build's own stubs (docfile must tell their version).
  int Make(std::vector<std::string> args) { return RunExactly(args); }
  std::string Path(const std::string& name) const { return dir_.Path(name); }
  void MakeText(const std::string& text, const std::string& name, const std::string& version) {
    tooltest::WriteText(Input(), text);
    ASSERT_EQ(Make({Input(), "--stub", version, "-o", Path(name)}), 0) << Err();
  }
};

// Two documents whose first single-width character beyond ASCII got the
// same byte (é in one, ü in the other) and which share ideographs: joined,
// every line draws as before, ü has a cell of its own, and a shared glyph
// is one.
TEST_F(JoinTest, SeveralDocumentsJoinInOrderAsTheyWereDrawn) {
  MakeText("天地 café\n玄黄\n", "A.EXE", "110");
  MakeText("天 über\n\n宇宙\n", "B.EXE", "130");
  ASSERT_EQ(Make({"--from", Path("A.EXE"), Path("B.EXE"), "-o", Output()}), 0) << Err();
  auto want = DrawnLines(Path("A.EXE"));
  auto b = DrawnLines(Path("B.EXE"));
  want.insert(want.end(), b.begin(), b.end());
  EXPECT_EQ(DrawnLines(Output()), want);
  EXPECT_EQ(docfile::OpenDocument(Output()).glyphs_read, 6) << "天 once";
  ASSERT_EQ(Make({"--from", Path("A.EXE"), Path("B.EXE"), "--stub", "110", "-o", Path("C.EXE")}),
            0)
      << Err();
  EXPECT_EQ(DrawnLines(Path("C.EXE")), want);
}

// A work split for 1.10 goes to 1.30 through its menu: one document holding
// every line; split again for 1.10 the same lines in volumes within 2499
// lines, cut at the chapter headings read back from the bitmaps and listed
// by them. Split straight from the volumes, a cut falls where one of them
// began, when that leaves the volume half full.
TEST_F(JoinTest, MenuStandsForItsVolumesAndSplitCutsAgain) {
  tooltest::WriteText(Input(), Chapters(5, 1000));
  ASSERT_EQ(Make({Input(), "--stub", "110", "--split", "-o", Path("OLD.EXE")}), 0) << Err();
  std::vector<std::vector<std::vector<uint8_t>>> want;
  for (const char* v : {"OLD1.EXE", "OLD2.EXE", "OLD3.EXE"}) {
    auto part = DrawnLines(Path(v));
    want.insert(want.end(), part.begin(), part.end());
  }
  ASSERT_EQ(Make({"--from", Path("OLD.EXE"), "-o", Path("ONE.EXE")}), 0) << Err();
  EXPECT_EQ(DrawnLines(Path("ONE.EXE")), want);
  ASSERT_EQ(Make({"--from", Path("ONE.EXE"), "--stub", "110", "--split", "-o", Path("NEW.EXE")}),
            0)
      << Err();
  std::vector<std::vector<std::vector<uint8_t>>> got;
  for (const char* v : {"NEW1.EXE", "NEW2.EXE", "NEW3.EXE"}) {
    auto part = DrawnLines(Path(v));
    EXPECT_LE(part.size(), 2499u);
    got.insert(got.end(), part.begin(), part.end());
  }
  EXPECT_EQ(got, want);
  EXPECT_EQ(DrawnLines(Path("NEW1.EXE")).size(), 2000u) << "cut before the heading of chapter 3";
  EXPECT_TRUE(docfile::OpenDocument(Path("NEW.EXE")).image.menu);
  EXPECT_EQ(docfile::SplitLines(docfile::OpenDocument(Path("NEW.EXE"))).lines,
            (std::vector<std::string>{" 1  CHAPTER 1 Title", " 2  CHAPTER 3 Title",
                                      " 3  CHAPTER 5 Title"}))
      << "the headings read back from the bitmaps";
  ASSERT_EQ(Make({"--from", Path("OLD.EXE"), "--stub", "110", "--split", "-o", Path("RE.EXE")}),
            0)
      << Err();
  EXPECT_EQ(DrawnLines(Path("RE1.EXE")).size(), 2000u);
  std::filesystem::remove(Path("OLD2.EXE"));
  EXPECT_EQ(Make({"--from", Path("OLD.EXE"), "-o", Path("TWO.EXE")}), makedoc::kExitFailed);
  EXPECT_NE(Err().find("OLD2.EXE is not there"), std::string::npos) << Err();
  // A menu whose text holds no line end lists no volume: refused, not read past.
  docfile::Document menu = docfile::OpenDocument(Path("OLD.EXE"));
  std::vector<uint8_t> bytes(menu.bytes.begin(), menu.bytes.begin() + (long)menu.text_at);
  bytes.push_back('1');
  tooltest::WriteBytes(Path("NONE.EXE"), bytes);
  EXPECT_EQ(Make({"--from", Path("NONE.EXE"), "-o", Path("THREE.EXE")}), makedoc::kExitFailed);
  EXPECT_NE(Err().find("NONE.EXE: error: is the menu of a work's volumes, but lists none"),
            std::string::npos)
      << Err();
}

// A volume without room for the look-alike of a glyph it uses gets no
// glyph more, and keeps each of its own.
TEST(JoinedVolume, WithoutRoomForALookAlikeKeepsItsGlyphs) {
  makedoc::JoinedText joined;
  payload::Glyph a, x;
  a.rows[0] = 0x80, x.rows[1] = 0x01;
  joined.glyphs = {a, x, x};
  auto code = [](int index) {
    payload::GlyphCode c = payload::GlyphCodeOf(index);
    return std::string{(char)c.lead, (char)c.trail};
  };
  makedoc::Limits limits;
  limits.max_glyphs = 2, limits.budget_bytes = 1u << 30;
  std::vector<uint8_t> payload = makedoc::PayloadOfLines(joined, {code(0) + code(1)}, limits);
  const uint8_t* p = payload.data() + payload::kFontBytes;
  const uint8_t* end = payload.data() + payload.size();
  ASSERT_EQ(p[0] | p[1] << 8, 2);
  EXPECT_TRUE(std::equal(a.rows.begin(), a.rows.end(), p + 2));
  EXPECT_TRUE(std::equal(x.rows.begin(), x.rows.end(), p + 2 + payload::kGlyphBytes));
  std::string text(p + 2 + 2 * payload::kGlyphBytes, end);
  EXPECT_EQ(text, code(0) + code(1) + std::string(1, '\0'));
}

TEST_F(JoinTest, OnlyFromTakesSeveralFiles) {
  MakeText("x\n", "A.EXE", "130");
  EXPECT_EQ(Make({Input(), Path("A.EXE"), "-o", Output()}), makedoc::kExitUsage);
  EXPECT_NE(Err().find("more than one input file"), std::string::npos) << Err();
}

}  // namespace
