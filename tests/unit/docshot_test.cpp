// docshot's library: its options and key names, how it recognises a
// document executable and its version, and shots of a real document (the
// stub of the version under test) on every adapter, written as PNG.
#include "docshot/docshot.h"

#include <png.h>

#include <string>
#include <vector>

#include "document_fixture.h"

namespace {

using docshot::Adapter;
using docshot::ShotError;

// Each code has the BIOS shape, scan code in the high byte and ASCII in the low one: y is 0x1579,
// scan 0x15 with 0x79. Key names match in any case, but a letter's case is kept, so Y gives
// 0x1559. Keys without a character have a low byte of 0.
TEST(DocshotOptionsTest, KeyLists) {
  EXPECT_EQ(docshot::ParseKeys("F1,PgDn,y,Y,n,N,Esc"),
            (std::vector<uint16_t>{0x3B00, 0x5100, 0x1579, 0x1559, 0x316E, 0x314E, 0x011B}));
  EXPECT_EQ(docshot::ParseKeys("pgup,HOME,f9"), (std::vector<uint16_t>{0x4900, 0x4700, 0x4300}));
  EXPECT_TRUE(docshot::ParseKeys("").empty());
  // An empty list is valid, but an empty entry inside or at the end of a list is not. A trailing
  // space is not trimmed, and a word is not split into letters.
  for (const char* bad : {"F3", "F1,,F2", "F1,", "yes", "Down "}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(docshot::ParseKeys(bad), ShotError);
  }
}

TEST(DocshotOptionsTest, CommandLines) {
  // Values may follow as the next argument or after an equals sign, and the input may stand
  // between options.
  docshot::Options o =
      docshot::ParseOptions({"--adapter", "herc", "--keys=End,Up", "--path", "C:\\X.EXE",
                             "--viewer", "130", "D.EXE", "-o", "out.png"});
  EXPECT_EQ(o.adapter, Adapter::kHercules);
  EXPECT_EQ(o.keys, (std::vector<uint16_t>{0x4F00, 0x4800}));
  EXPECT_EQ(o.dos_path, "C:\\X.EXE");
  EXPECT_EQ(o.version, 130);
  EXPECT_EQ(o.input, "D.EXE");
  EXPECT_EQ(o.output, "out.png");
  EXPECT_EQ(docshot::ParseOptions({"D.EXE", "-o", "o.png"}).adapter, Adapter::kVga);

  // In order: no input, no output, -o without its value, then an unknown adapter, viewer version,
  // key and option, and last a second input.
  const std::vector<std::vector<std::string>> bad = {
      {"-o", "o.png"},
      {"D.EXE"},
      {"D.EXE", "-o"},
      {"--adapter", "mda", "D.EXE", "-o", "o.png"},
      {"--viewer", "120", "D.EXE", "-o", "o.png"},
      {"--keys", "F4", "D.EXE", "-o", "o.png"},
      {"--colour", "D.EXE", "-o", "o.png"},
      {"A.EXE", "B.EXE", "-o", "o.png"},
  };
  for (const std::vector<std::string>& args : bad) {
    std::string line;
    for (const std::string& a : args) line += a + " ";
    SCOPED_TRACE(line);
    // A bad key must arrive here as UsageError, while KeyLists asks ParseKeys only for ShotError.
    EXPECT_THROW(docshot::ParseOptions(args), docshot::UsageError);
  }
  // --version lifts the need for an input and an output that the first two bad lines show.
  EXPECT_TRUE(docshot::ParseOptions({"--version"}).show_version);
  EXPECT_EQ(docshot::ParseOptions({"-", "-o", "-"}).input, "-");
  // The host folders are dropped and the name is put in upper case under the root of C:.
  EXPECT_EQ(docshot::DefaultDosPath("/tmp/some/Doc.exe"), "C:\\DOC.EXE");
}

// An MZ header stating `size` bytes (whole pages plus the last page's bytes).
std::vector<uint8_t> Header(uint32_t size, size_t file_bytes) {
  // For size 1000 the header holds 1000 % 512 = 488 bytes in the last page and (1000 + 511) / 512
  // = 2 pages, which reads back as 512 + 488. For 1024 the remainder is 0 with 2 pages, and 0
  // means that the last page is full. file_bytes must be at least 9 for the writes below.
  std::vector<uint8_t> b(file_bytes, 0);
  b[0] = 'M', b[1] = 'Z', b[8] = 2;  // a header of 2 paragraphs
  b[2] = (uint8_t)(size % 512), b[3] = (uint8_t)((size % 512) >> 8);
  b[4] = (uint8_t)((size + 511) / 512), b[5] = (uint8_t)(((size + 511) / 512) >> 8);
  return b;
}

// Overwrites bytes in place and never grows the vector, so at plus the text length must stay
// within b.
std::vector<uint8_t> WithText(std::vector<uint8_t> b, size_t at, const std::string& text) {
  std::copy(text.begin(), text.end(), b.begin() + (ptrdiff_t)at);
  return b;
}

TEST(DocshotDocumentTest, RecognisesDocumentsAndVersions) {
  // The payload starts where the size stated in the header ends. Version text counts only before
  // that point: at 300 of 1000 it is found, at 1200 it belongs to the payload and the version
  // stays 0. The last two fields are compared only when document is true.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool document;
    uint32_t payload_offset;
    int version;
  } cases[] = {
      {"no MZ header", std::vector<uint8_t>(2000, 'A'), false, 0, 0},
      {"too short for a header", {'M', 'Z', 0}, false, 0, 0},
      {"states more than the file holds", Header(1000, 600), false, 0, 0},
      {"1.10", WithText(Header(1000, 1500), 300, "Ver 1.10"), true, 1000, 110},
      {"1.30, size a whole number of pages", WithText(Header(1024, 1024), 40, "Ver 1.30"), true,
       1024, 130},
      {"version text only in the payload", WithText(Header(1000, 1500), 1200, "Ver 1.30"), true,
       1000, 0},
      {"no version text", Header(1000, 1500), true, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.document) {
      EXPECT_THROW(docshot::ReadDocumentFacts(c.bytes, "X.EXE"), ShotError);
      continue;
    }
    docshot::DocumentFacts f = docshot::ReadDocumentFacts(c.bytes, "X.EXE");
    EXPECT_EQ(f.payload_offset, c.payload_offset);
    EXPECT_EQ(f.version, c.version);
  }

  docshot::Options o;
  // Version 0 means that the file named none; with no version in the options either, there is
  // nothing to choose from.
  EXPECT_THROW(docshot::ChooseVersion(o, docshot::DocumentFacts{1000, 0}), ShotError);
  EXPECT_EQ(docshot::ChooseVersion(o, docshot::DocumentFacts{1000, 130}), 130);
  // An explicit version settles the case that threw above.
  o.version = 110;
  EXPECT_EQ(docshot::ChooseVersion(o, docshot::DocumentFacts{1000, 0}), 110);
}

TEST(DocshotDocumentTest, TheStubNamesItsVersion) {
  docshot::DocumentFacts f = docshot::ReadDocumentFacts(testdoc::Stub(), DOS_STUB_PATH);
  EXPECT_EQ(f.version, kVersion);
  // The stub's header must cover the whole stub file, because WriteDocument appends the payload
  // directly after it.
  EXPECT_EQ(f.payload_offset, testdoc::Stub().size());
}

class DocshotShotTest : public testdoc::DocumentTest {
 protected:
  // Every call is a new run on the current DOC.EXE, so a test must write the document first. Two
  // calls with the same keys can be compared as independent runs.
  docshot::Shot Take(Adapter adapter, std::vector<uint16_t> keys = {}) {
    docshot::Options o;
    o.adapter = adapter;
    o.keys = std::move(keys);
    o.input = DocPath().string();
    o.output = (folder_ / "shot.png").string();
    return docshot::TakeShot(o, RunProgram);
  }
};

// The mode's own size; CGA and Hercules in black and white, EGA/VGA in the
// palette's colours (the status band's ground shows colour index 2).
TEST_F(DocshotShotTest, EveryAdapterAtItsOwnSize) {
  WriteLines({"First line", "Second line"});
  struct Case {
    Adapter adapter;
    int height_px;
    uint32_t ground;  // the pixel at (0, bottom - 16)
  } cases[] = {
      {Adapter::kCga, 200, 0x000000},
      {Adapter::kEga, 350, 0x00AA00},
      {Adapter::kVga, 480, 0x00AA00},
      {Adapter::kHercules, kVersion == 110 ? 392 : 408, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(docshot::NameOf(c.adapter));
    docshot::Shot shot = Take(c.adapter);
    EXPECT_EQ(shot.ending, sim::Ending::kWaitingForKey);
    EXPECT_TRUE(shot.in_adapter_mode);
    // The size checks are fatal because the Pixel calls below rely on these dimensions.
    ASSERT_EQ(shot.picture.width_px, 640);
    ASSERT_EQ(shot.picture.height_px, c.height_px);
    // Hercules uses its full height as the bottom, the others one row less. The sampled row is
    // thus 183 on CGA, 333 on EGA, 463 on VGA, and 376 or 392 on Hercules.
    int bottom = c.height_px - (c.adapter == Adapter::kHercules ? 0 : 1);
    EXPECT_EQ(shot.picture.Pixel(0, bottom - 16), c.ground);
    if (c.adapter == Adapter::kCga || c.adapter == Adapter::kHercules) {
      EXPECT_EQ(shot.picture.Pixel(1, bottom - 16), 0xFFFFFFu);  // the dotted line
      // Every colour byte must be fully off or fully on; the fatal check stops at the first bad
      // byte instead of reporting each one.
      for (size_t i = 0; i < shot.picture.rgb.size(); ++i)
        ASSERT_TRUE(shot.picture.rgb[i] == 0 || shot.picture.rgb[i] == 0xFF) << i;
    }
  }
}

// Keys go in one at a time while the viewer waits; Esc ends it in text mode.
TEST_F(DocshotShotTest, KeysAndTheEnd) {
  WriteLines({"A"});
  docshot::Shot help = Take(Adapter::kEga, {0x3B00});
  EXPECT_EQ(help.ending, sim::Ending::kWaitingForKey);
  // The picture must differ from a run without keys, or the comparison after closing the help
  // would prove nothing.
  EXPECT_NE(help.picture.rgb, Take(Adapter::kEga).picture.rgb);
  docshot::Shot closed = Take(Adapter::kEga, {0x3B00, 0x5000});  // any key closes the help
  EXPECT_EQ(closed.picture.rgb, Take(Adapter::kEga).picture.rgb);
  docshot::Shot end = Take(Adapter::kEga, {0x011B});
  EXPECT_EQ(end.ending, sim::Ending::kExited);
  EXPECT_EQ(end.picture.kind, sim::ScreenKind::kText);
  EXPECT_FALSE(end.in_adapter_mode);
}

// A preview never writes its input: a save changes docshot's copy, which
// --saved-copy writes elsewhere.
TEST_F(DocshotShotTest, SaveChangesOnlyTheCopy) {
  WriteLines({"A"});
  const std::vector<uint8_t> before = testdoc::ReadBytes(DocPath());
  docshot::Options o;
  o.keys = {0x4200, 0x4300, 0x1559};  // F8, F9, Y
  o.input = DocPath().string();
  o.output = (folder_ / "shot.png").string();
  o.saved_copy = (folder_ / "saved.exe").string();
  docshot::TakeShot(o, RunProgram);
  EXPECT_TRUE(testdoc::ReadBytes(DocPath()) == before);
  std::vector<uint8_t> saved = testdoc::ReadBytes(o.saved_copy);
  // Fatal, because the loop below indexes both vectors by the size of the saved one.
  ASSERT_EQ(saved.size(), before.size());
  const uint32_t colours = sim::Program().image.colour_setting_offset;
  // In 1.30 exactly one byte, the colour setting, must hold 1 after the save; in 1.10 the copy
  // must equal the input throughout.
  for (size_t i = 0; i < saved.size(); ++i)
    EXPECT_EQ(saved[i], kVersion == 130 && i == colours ? 0x01 : before[i]) << i;
}

// The program with this version's core: 0 and a PNG, or 1 and a message.
TEST_F(DocshotShotTest, ToolExitCodes) {
  WriteLines({"A"});
  testdoc::WriteBytes(folder_ / "TEXT.EXE", {'h', 'e', 'l', 'l', 'o'});
  std::string png = (folder_ / "out.png").string();
  // Failures to read or accept the document give 1, and a faulty command line gives 2. The fourth
  // case asks for the version that the running core does not have, which is refused with a pointer
  // to another program.
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string message;  // part of what stderr says
  } cases[] = {
      {{"--adapter", "ega", DocPath().string(), "-o", png}, 0, ""},
      {{(folder_ / "TEXT.EXE").string(), "-o", png}, 1, "TEXT.EXE: not a document executable"},
      {{(folder_ / "NONE.EXE").string(), "-o", png}, 1, "NONE.EXE: cannot open"},
      {{"--viewer", kVersion == 110 ? "130" : "110", DocPath().string(), "-o", png},
       1,
       "use docshot"},
      {{DocPath().string()},
       2,
       "no output file given (-o OUT.PNG, -o - for standard output)\n"
       "(docshot --help shows the options)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // A PNG left by an earlier case would spoil the exists check at the end of the loop.
    std::filesystem::remove(png);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "docshot");
    std::vector<char*> argv;
    // argv points into the strings of args, so args must not change from here until RunTool
    // returns. The closing null pointer is not counted in argc.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    int code = docshot::RunTool((int)args.size(), argv.data(), kVersion, RunProgram);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, c.code);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_EQ(std::filesystem::exists(png), c.code == 0);
  }
}

// Returns an empty picture of size 0 by 0 if the file cannot be opened as a PNG, so the callers'
// size checks fail.
sim::Picture ReadPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  sim::Picture pic{};
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  // Must come after the begin call, which fills in the file's own format, and before the size is
  // computed. Asking for RGB makes libpng expand a palette, so both kinds of file give three bytes
  // a pixel.
  image.format = PNG_FORMAT_RGB;
  pic.width_px = (int)image.width;
  pic.height_px = (int)image.height;
  pic.rgb.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means tightly packed rows, the layout that the rgb comparisons expect.
  png_image_finish_read(&image, nullptr, pic.rgb.data(), 0, nullptr);
  return pic;
}

// A document that ends before it shows a page gives DOS's text screen,
// never a black picture, and stderr says why.
TEST_F(DocshotShotTest, NoGraphicsPageGivesTheTextScreen) {
  testdoc::WriteBytes(DocPath(), testdoc::Stub());  // no payload: no data
  std::string png = (folder_ / "text.png").string();
  std::vector<std::string> args = {"docshot", DocPath().string(), "-o", png};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  testing::internal::CaptureStderr();
  // Falling back to the text screen still counts as success.
  EXPECT_EQ(docshot::RunTool((int)args.size(), argv.data(), kVersion, RunProgram), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("without showing a graphics page; it said: There are no data(s) in"),
            std::string::npos)
      << err;
  sim::Picture pic = ReadPng(png);
  // 80 columns of 9 pixels and 25 rows of 16 make 720 by 400, so the second text row covers pixel
  // rows 16 to 31.
  EXPECT_EQ(pic.width_px, 720);
  EXPECT_EQ(pic.height_px, 400);
  int lit = 0;
  for (int y = 16; y < 32; ++y)  // the second row holds the message
    for (int x = 0; x < 720; ++x) lit += pic.Pixel(x, y) != 0;
  EXPECT_GT(lit, 200);
  // The command shows the program's name without folder or extension; a blank line and a fresh
  // prompt follow its output.
  EXPECT_EQ(docshot::TextScreenAfter("C:\\DIR\\DOC.EXE", "said\r\n", true),
            "C:\\>DOC\r\nsaid\r\n\r\nC:\\>");
}

// The same screen gives the same file, and the file holds the picture.
TEST_F(DocshotShotTest, PngIsExactAndRepeatable) {
  WriteLines({"Hello", "\tworld"});
  docshot::Shot shot = Take(Adapter::kVga);
  std::string a = (folder_ / "a.png").string(), b = (folder_ / "b.png").string();
  docshot::WritePng(a, shot.picture);
  // The second file comes from a new run, so this covers the simulated screen as well as the PNG
  // writer.
  docshot::WritePng(b, Take(Adapter::kVga).picture);
  EXPECT_EQ(testdoc::ReadBytes(a), testdoc::ReadBytes(b));
  sim::Picture back = ReadPng(a);
  EXPECT_EQ(back.width_px, 640);
  EXPECT_EQ(back.height_px, 480);
  EXPECT_EQ(back.rgb, shot.picture.rgb);
  // The missing parent folder is not created; writing there must throw.
  EXPECT_THROW(docshot::WritePng((folder_ / "no" / "such.png").string(), shot.picture), ShotError);
}

// A screen's few colours go into a palette, more than a palette holds into
// 8-bit RGB; either way the pixels come back as they were.
TEST_F(DocshotShotTest, PngKeepsThePixelsWithOrWithoutAPalette) {
  WriteLines({"Hello"});
  sim::Picture few = Take(Adapter::kEga).picture;
  sim::Picture many = few;
  // Red and green together count the first 300 pixels: pixel 299 gets red 43 and green 1. These
  // are 300 different colours, more than the 256 a PNG palette can hold.
  for (size_t i = 0; i < 300; ++i) many.rgb[i * 3] = (uint8_t)i, many.rgb[i * 3 + 1] = (uint8_t)(i >> 8);
  struct Case {
    const sim::Picture& picture;
    uint8_t colour_type;  // 3: palette, 2: RGB
  } cases[] = {{few, 3}, {many, 2}};
  for (const Case& c : cases) {
    std::string path = (folder_ / "p.png").string();
    docshot::WritePng(path, c.picture);
    std::vector<uint8_t> bytes = testdoc::ReadBytes(path);
    ASSERT_GT(bytes.size(), 25u);
    // The 8-byte signature, the chunk length and type (4 each), width and height (4 each) and the
    // bit depth (1) come first, so the colour type is byte 25.
    EXPECT_EQ(bytes[25], c.colour_type);  // in IHDR
    sim::Picture back = ReadPng(path);
    EXPECT_EQ(back.width_px, c.picture.width_px);
    EXPECT_EQ(back.rgb, c.picture.rgb);
  }
}

}  // namespace
