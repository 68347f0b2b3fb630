// The simulated DOS file services on drive C: (a host folder): names,
// handles and access modes, reads, writes and seeks that reach the host
// file, attributes and stamps as DOS keeps them, and the failures a test
// can inject.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

namespace fs = std::filesystem;

// StampAtCloseFollowsTheLastWriteAndStampSet can tell its cases apart only while this value
// differs from both kDefaultStamp and kCurrentStamp.
constexpr sim::FileStamp kSetStamp{0x1234, 0x2345};

// Gives each test its own host folder, mounted as drive C:, with a 1000-byte doc.EXE and a small
// file in Sub. Tests act through the DOS calls, with Open and WriteAt as shortcuts, and check the
// outcome from the host side with ReadHost or fs::file_size, so a wrong result cannot be hidden by
// the same simulated read path.
class SimFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side apart, and the counter separates
    // the tests within one process; TearDown deletes the whole folder.
    folder_ = fs::temp_directory_path() /
              ("simfiles-" + std::to_string(getpid()) + "-" + std::to_string(counter_++));
    fs::create_directories(folder_ / "Sub");
    // The cast keeps the low byte, so byte 100 is 700 mod 256 = 188. As 7 is odd, the pattern
    // repeats only after 256 bytes, and a read from a slightly wrong offset shows up.
    for (int i = 0; i < 1000; ++i) bytes_.push_back((uint8_t)(i * 7));
    WriteHost("doc.EXE", bytes_);
    WriteHost("Sub/Data.txt", {'h', 'i'});
    sim::Reset(sim::Machine::kVga);
    sim::MountDriveC(folder_.string());
    DosSetVector(0x24, CriticalErrorHandler());  // as the run-time does at start
  }
  void TearDown() override { fs::remove_all(folder_); }

  void WriteHost(const std::string& name, const std::vector<uint8_t>& b) {
    std::ofstream out(folder_ / name, std::ios::binary);
    out.write((const char*)b.data(), (std::streamsize)b.size());
  }
  std::vector<uint8_t> ReadHost(const std::string& name) {
    std::ifstream in(folder_ / name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }

  // EXPECT rather than ASSERT, because gtest's ASSERT macros need a function returning void. After
  // a failed open the test goes on with whatever handle DosOpen stored.
  uint16_t Open(const char* path, uint8_t mode) {
    uint16_t h = 0;
    EXPECT_EQ(DosOpen(path, mode, &h), 0) << path;
    return h;
  }
  // Returns the error of the write, with the count of bytes written in *put. The length comes from
  // strlen, so an empty text becomes a write of 0 bytes, which cuts the file at pos.
  uint16_t WriteAt(uint16_t h, uint32_t pos, const char* text, uint16_t* put) {
    uint32_t at;
    DosSeek(h, 0, pos, &at);
    return DosWriteNear(h, text, (uint16_t)strlen(text), put);
  }

  fs::path folder_;
  std::vector<uint8_t> bytes_;
  static inline int counter_ = 0;
};

// Error 2 means that only the last name is missing; 3 means that the way to it fails: an unknown
// folder or drive, a file used as a folder, or an empty path. Opening a folder as a file gives 5.
TEST_F(SimFilesTest, NamesMatchIgnoringCaseAndErrorsTellWhatIsMissing) {
  struct Case {
    const char* path;
    uint16_t error;
  } cases[] = {
      {"C:\\DOC.EXE", 0},
      {"doc.exe", 0},
      {"\\Doc.Exe", 0},
      {"c:/sub/data.txt", 0},
      {"C:\\SUB\\.\\DATA.TXT", 0},
      {"C:\\SUB\\NONE.TXT", 2},
      {"C:\\NONE.EXE", 2},
      {"C:\\NODIR\\DOC.EXE", 3},
      {"C:\\DOC.EXE\\X", 3},
      {"Z:\\COMMAND.COM", 3},
      {"", 3},
      {"C:\\SUB", 5},
  };
  for (const Case& c : cases) {
    // Starts at a value that is neither a likely handle nor 0xFFFF, so the check below proves that
    // a failed open stores 0xFFFF itself.
    uint16_t h = 0xAAAA;
    EXPECT_EQ(DosOpen(c.path, 0, &h), c.error) << c.path;
    if (c.error == 0) {
      EXPECT_EQ(DosClose(h), 0);
    } else {
      EXPECT_EQ(h, 0xFFFF);
    }
  }
  EXPECT_EQ(sim::OpenFileCount(), 0);
}

TEST_F(SimFilesTest, ReadsFollowTheSeeksAndComeUpShortAtTheEnd) {
  uint16_t h = Open("DOC.EXE", 0), got = 0;
  uint32_t pos = 0;
  ASSERT_EQ(DosSeek(h, 0, 100, &pos), 0);
  EXPECT_EQ(pos, 100u);
  ASSERT_EQ(DosRead(h, MakeFar(0x2000, 0x10), 50, &got), 0);
  EXPECT_EQ(got, 50);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(sim::PeekByte(0x20010 + i), bytes_[100 + i]) << i;
  // Origin 1 counts from the current position, which the read moved from 100 to 150; the cast
  // offset wraps around, giving 150 - 10 = 140.
  EXPECT_EQ(DosSeek(h, 1, (uint32_t)-10, &pos), 0);
  EXPECT_EQ(pos, 140u);
  // Origin 2 counts from the end: 1000 - 4 = 996. The next read therefore gets 4 of its 10 bytes,
  // and the one after it 0, both without an error, so only the count tells the end of the file.
  EXPECT_EQ(DosSeek(h, 2, (uint32_t)-4, &pos), 0);
  EXPECT_EQ(pos, 996u);
  uint8_t tail[10] = {};
  EXPECT_EQ(DosReadNear(h, tail, 10, &got), 0);
  EXPECT_EQ(got, 4);
  EXPECT_EQ(0, memcmp(tail, &bytes_[996], 4));
  EXPECT_EQ(DosReadNear(h, tail, 10, &got), 0);
  EXPECT_EQ(got, 0);
  // Origins run from 0 to 2; any other is refused with error 1.
  EXPECT_EQ(DosSeek(h, 3, 0, &pos), 1);
  EXPECT_EQ(DosClose(h), 0);
}

TEST_F(SimFilesTest, WritesReachTheHostFile) {
  uint16_t h = Open("C:\\DOC.EXE", 2), put = 0;
  sim::PokeByte(0x30000, 0xA5);
  sim::PokeByte(0x30001, 0x5A);
  uint32_t pos;
  DosSeek(h, 0, 10, &pos);
  ASSERT_EQ(DosWrite(h, MakeFar(0x3000, 0), 2, &put), 0);
  EXPECT_EQ(put, 2);
  // Covers positions 998 to 1000 of a file that ends at 999, so two bytes are replaced and the
  // file grows to 1001.
  ASSERT_EQ(WriteAt(h, 998, "xyz", &put), 0);  // one byte past the end
  EXPECT_EQ(DosClose(h), 0);
  std::vector<uint8_t> expected = bytes_;
  expected[10] = 0xA5;
  expected[11] = 0x5A;
  expected[998] = 'x';
  expected[999] = 'y';
  expected.push_back('z');
  EXPECT_EQ(ReadHost("doc.EXE"), expected);
}

// DOS sets a file's length to the position on a write of 0 bytes.
TEST_F(SimFilesTest, WriteOfZeroBytesCutsTheFile) {
  // The nonzero start value of put shows that the call stores the 0 itself.
  uint16_t h = Open("DOC.EXE", 1), put = 7;
  ASSERT_EQ(WriteAt(h, 600, "", &put), 0);
  EXPECT_EQ(put, 0);
  DosClose(h);
  EXPECT_EQ(fs::file_size(folder_ / "doc.EXE"), 600u);
}

TEST_F(SimFilesTest, AccessModesAndHandlesAreChecked) {
  uint16_t got, put, h;
  uint8_t b[4];
  // Both handles refer to the same file at once, so the refusals below depend on the mode of each
  // handle, not on the file.
  uint16_t r = Open("DOC.EXE", 0), w = Open("DOC.EXE", 1);
  EXPECT_EQ(DosWriteNear(r, "ab", 2, &put), 5);
  EXPECT_EQ(DosReadNear(w, b, 4, &got), 5);
  EXPECT_EQ(DosOpen("DOC.EXE", 3, &h), 12);
  EXPECT_EQ(DosClose(r), 0);
  EXPECT_EQ(DosClose(r), 6);
  EXPECT_EQ(DosReadNear(r, b, 4, &got), 6);
  // 19 is the highest of the 20 handles, within range but not open.
  EXPECT_EQ(DosReadNear(19, b, 4, &got), 6);
  DosClose(w);
  // Both earlier handles are closed by now, so the loop gets every free slot, 5 to 19, and the
  // sixteenth open ends it with error 4.
  std::vector<uint16_t> handles;
  uint16_t error;
  while ((error = DosOpen("DOC.EXE", 0, &h)) == 0) handles.push_back(h);
  EXPECT_EQ(error, 4);
  EXPECT_EQ(handles.size(), 15u);  // 20 handles less the five standard ones
  EXPECT_EQ(handles.front(), 5);
}

TEST_F(SimFilesTest, ReadOnlyAttributeRefusesOpeningForWriting) {
  uint16_t attr = 0, h;
  EXPECT_EQ(DosGetAttributes("DOC.EXE", &attr), 0);
  EXPECT_EQ(attr, sim::kDefaultAttribute);
  // 0x21 is the archive bit 0x20 plus the read-only bit 0x01. It refuses modes 1 and 2, while mode
  // 0 still opens.
  ASSERT_EQ(DosSetAttributes("C:\\DOC.EXE", 0x21), 0);
  EXPECT_EQ(sim::FileAttribute("doc.exe"), 0x21);
  EXPECT_EQ(DosOpen("DOC.EXE", 2, &h), 5);
  EXPECT_EQ(DosOpen("DOC.EXE", 1, &h), 5);
  ASSERT_EQ(DosOpen("DOC.EXE", 0, &h), 0);
  DosClose(h);
  ASSERT_EQ(DosSetAttributes("DOC.EXE", 0x20), 0);
  ASSERT_EQ(DosOpen("DOC.EXE", 2, &h), 0);
  DosClose(h);
  EXPECT_EQ(DosGetAttributes("SUB", &attr), 0);
  EXPECT_EQ(attr, 0x10);
  // The directory bit 0x10 cannot be given to a file.
  EXPECT_EQ(DosSetAttributes("DOC.EXE", 0x10), 5);
  EXPECT_EQ(DosGetAttributes("NONE", &attr), 2);
}

// At close a written file takes the current stamp, unless the program set a
// stamp after its last write.
TEST_F(SimFilesTest, StampAtCloseFollowsTheLastWriteAndStampSet) {
  struct Case {
    const char* name;
    const char* steps;  // w: write a byte, s: set kSetStamp
    sim::FileStamp after;
  } cases[] = {
      {"only read", "", sim::kDefaultStamp},
      {"written", "w", sim::kCurrentStamp},
      {"stamp set after the write", "ws", kSetStamp},
      {"written again after the stamp set", "wsw", sim::kCurrentStamp},
      {"stamp set without a write", "s", kSetStamp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one file, so each must first undo the stamp that the case before it left.
    sim::SetFileStamp("DOC.EXE", sim::kDefaultStamp);
    uint16_t h = Open("DOC.EXE", 2), put, time = 0, date = 0;
    ASSERT_EQ(DosGetStamp(h, &time, &date), 0);
    EXPECT_EQ((sim::FileStamp{time, date}), sim::kDefaultStamp);
    for (const char* s = c.steps; *s; ++s) {
      if (*s == 'w')
        ASSERT_EQ(DosWriteNear(h, "x", 1, &put), 0);
      else
        ASSERT_EQ(DosSetStamp(h, kSetStamp.time, kSetStamp.date), 0);
    }
    EXPECT_EQ(DosClose(h), 0);
    EXPECT_EQ(sim::GetFileStamp("C:\\DOC.EXE"), c.after);
  }
}

TEST_F(SimFilesTest, WriteProtectionFailsWritesWithoutMovingAByte) {
  for (bool whole_disk : {false, true}) {
    SCOPED_TRACE(whole_disk ? "disk" : "file");
    sim::WriteProtectDisk(whole_disk);
    if (!whole_disk) sim::WriteProtectFile("\\DOC.EXE");
    // Opening for writing succeeds even under protection; the error comes with the first write.
    // The 9 in put shows that the failed write stores 0.
    uint16_t h = Open("DOC.EXE", 2), put = 9;
    EXPECT_EQ(DosWriteNear(h, "zz", 2, &put), sim::kWriteProtectError);
    EXPECT_EQ(put, 0);
    // Setting the stamp succeeds on the open handle, and the failure appears only at the close, so
    // a program must check the result of DosClose too.
    EXPECT_EQ(DosSetStamp(h, kSetStamp.time, kSetStamp.date), 0);
    EXPECT_EQ(DosClose(h), sim::kWriteProtectError);  // the directory entry cannot be written
    EXPECT_EQ(DosSetAttributes("DOC.EXE", 0x21), sim::kWriteProtectError);
    EXPECT_EQ(ReadHost("doc.EXE"), bytes_);
    EXPECT_EQ(sim::GetFileStamp("DOC.EXE"), sim::kDefaultStamp);
    EXPECT_EQ(sim::FileAttribute("DOC.EXE"), sim::kDefaultAttribute);
  }
}

// Without the run-time's INT 24h handler DOS would ask Abort, Retry, Fail.
TEST_F(SimFilesTest, WriteProtectionWithDosCriticalHandlerWouldPrompt) {
  sim::WriteProtectDisk(true);
  sim::Outcome out = sim::Run([] {
    // Replaces the handler that SetUp installed. The failing write then ends the run, so DosExit
    // is not reached and the file is still open at the end.
    DosSetVector(0x24, sim::InitialVector(0x24));
    uint16_t h, put;
    DosOpen("DOC.EXE", 2, &h);
    DosWriteNear(h, "zz", 2, &put);
    DosExit(0);
  });
  EXPECT_EQ(out.ending, sim::Ending::kCriticalError);
  EXPECT_EQ(out.open_files, 1);
}

TEST_F(SimFilesTest, FullDiskPutsFewerBytesWithoutAnError) {
  sim::SetDiskFreeBytes(3);
  uint16_t h = Open("DOC.EXE", 2), put = 0;
  // Done first to show that replacing existing bytes leaves the 3 free ones for the append: of 10
  // bytes at position 1000, 3 fit, and at 1003 none do. As the error stays 0, a caller must
  // compare put with the count it asked for.
  EXPECT_EQ(WriteAt(h, 0, "0123456789", &put), 0);  // overwriting needs no room
  EXPECT_EQ(put, 10);
  EXPECT_EQ(WriteAt(h, 1000, "0123456789", &put), 0);
  EXPECT_EQ(put, 3);
  EXPECT_EQ(WriteAt(h, 1003, "x", &put), 0);
  EXPECT_EQ(put, 0);
  DosClose(h);
  EXPECT_EQ(fs::file_size(folder_ / "doc.EXE"), 1003u);
}

TEST_F(SimFilesTest, InjectedFailuresHitTheNamedOperationFromTheGivenCall) {
  struct Case {
    sim::FileOp op;
    uint16_t error;
    // Number of calls that succeed before the failures begin; with 2, the third seek is the first
    // to fail.
    int after;
  } cases[] = {
      {sim::FileOp::kOpen, 5, 1},  {sim::FileOp::kRead, 30, 1},  {sim::FileOp::kWrite, 29, 0},
      {sim::FileOp::kSeek, 25, 2}, {sim::FileOp::kClose, 31, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("op " + std::to_string((int)c.op));
    // The failure injected by the case before must be gone, or the Open below would fail after the
    // kOpen case.
    sim::Reset(sim::Machine::kVga);
    sim::MountDriveC(folder_.string());
    sim::FailFileOp("c:\\doc.exe", c.op, c.error, c.after);
    auto call = [](sim::FileOp op, uint16_t h) -> uint16_t {
      uint16_t n, other;
      uint32_t pos;
      uint8_t b[2];
      switch (op) {
        case sim::FileOp::kOpen: {
          uint16_t e = DosOpen("DOC.EXE", 0, &other);
          if (!e) DosClose(other);
          return e;
        }
        case sim::FileOp::kRead: return DosReadNear(h, b, 2, &n);
        case sim::FileOp::kWrite: return DosWriteNear(h, "ab", 2, &n);
        case sim::FileOp::kSeek: return DosSeek(h, 0, 0, &pos);
        case sim::FileOp::kClose: return DosClose(h);
      }
      return 0;
    };
    uint16_t h = 0;
    // The kOpen case must not open the file here, since that would use up the one open it allows
    // to succeed.
    if (c.op != sim::FileOp::kOpen) h = Open("DOC.EXE", 2);
    for (int i = 0; i < c.after; ++i) EXPECT_EQ(call(c.op, h), 0) << "call " << i;
    EXPECT_EQ(call(c.op, h), c.error);
    // A close is not repeated, because the failed one has already released the handle.
    if (c.op != sim::FileOp::kClose) {
      EXPECT_EQ(call(c.op, h), c.error) << "and later calls";
    }
    if (c.op != sim::FileOp::kOpen && c.op != sim::FileOp::kClose) DosClose(h);
    EXPECT_EQ(sim::OpenFileCount(), 0);  // a failed close releases the handle all the same
    uint16_t other;
    if (c.op != sim::FileOp::kOpen) {
      EXPECT_EQ(DosOpen("SUB\\DATA.TXT", 2, &other), 0) << "other files are not touched";
      DosClose(other);
    }
  }
}

TEST_F(SimFilesTest, ConsoleHandlesAreCaptured) {
  // Handles 1 and 2 end up in the same captured text, in the order written, whether the bytes come
  // from a near buffer or from far memory.
  sim::Outcome out = sim::Run([] {
    uint16_t put;
    DosWriteNear(1, "Type EXIT", 9, &put);
    sim::PokeByte(0x40000, '!');
    DosWrite(1, MakeFar(0x4000, 0), 1, &put);
    DosWriteNear(2, "\r\n", 2, &put);
    EXPECT_EQ(put, 2);
    DosExit(3);
  });
  EXPECT_EQ(out.stdout_text, "Type EXIT!\r\n");
  EXPECT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 3);
}

// DOS closes what an ended program left open; the count tells the test.
TEST_F(SimFilesTest, EndOfRunClosesTheProgramsFiles) {
  sim::Outcome out = sim::Run([] {
    uint16_t h, put;
    DosOpen("DOC.EXE", 2, &h);
    DosWriteNear(h, "x", 1, &put);
    DosExit(0);
  });
  // The outcome counts the files open when the program ended, while OpenFileCount is asked after
  // DOS has closed them. That close also gives the written file the current stamp, as DosClose
  // would.
  EXPECT_EQ(out.open_files, 1);
  EXPECT_EQ(sim::OpenFileCount(), 0);
  EXPECT_EQ(sim::GetFileStamp("DOC.EXE"), sim::kCurrentStamp);
  EXPECT_EQ(ReadHost("doc.EXE")[0], 'x');
}

}  // namespace
