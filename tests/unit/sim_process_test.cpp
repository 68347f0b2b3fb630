// The simulated DOS process: the prefix, environment and memory control
// blocks a loaded program finds, resizing its block, EXEC of a child as a
// test plans it, the end of a run, vectors and handlers, the image facts
// taken from an MZ header, and that Reset leaves nothing of an earlier run.
#include <gtest/gtest.h>
#include <stddef.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sim/sim.h"

namespace {

// The sum is made in 32 bits, so an offset can carry past the segment's 64 KiB instead of
// wrapping. At(0x0900, 0x80) is 0x9080, and At(0x9000) - 1 is 0x8FFFF, the last byte below the top
// of memory.
uint32_t At(uint16_t seg, uint16_t off = 0) { return ((uint32_t)seg << 4) + off; }

class SimProcessTest : public ::testing::Test {
 protected:
  // Reset comes first because it also clears the Program() settings. Nothing is loaded here: each
  // test adds its own settings and then calls LoadProgram, which turns them into memory contents.
  void SetUp() override {
    sim::Reset(sim::Machine::kVga);
    sim::Program().psp_seg = 0x0900;
    sim::Program().memory_top_seg = 0x9000;
  }
  uint16_t Psp() const { return 0x0900; }
  // In paragraphs of 16 bytes: 0x8700 of them, from the prefix up to the top of memory. Psp() and
  // this repeat the two numbers given to Program() in SetUp, so they must change together.
  uint16_t FullBlock() const { return 0x9000 - 0x0900; }
};

TEST_F(SimProcessTest, LoadedProgramFindsPrefixEnvironmentAndBlock) {
  sim::Program().command_tail = " /v x";
  sim::Program().environment = {"COMSPEC=C:\\CMD.COM", "PATH=C:\\"};
  sim::Program().program_path = "C:\\DOC.EXE";
  sim::Program().image.image_paras = 0x250;
  sim::LoadProgram();

  // The bytes CD 20, an INT 20h instruction, read as a little-endian word.
  EXPECT_EQ(sim::PeekWord(At(Psp())), 0x20CD);
  EXPECT_EQ(sim::PeekWord(At(Psp(), 2)), 0x9000);
  // The count at 80h covers the text alone. Five characters fill 81h to 85h, and the carriage
  // return at 86h is not counted.
  EXPECT_EQ(sim::PeekByte(At(Psp(), 0x80)), 5);
  EXPECT_EQ(sim::PeekByte(At(Psp(), 0x86)), '\r');
  std::string tail;
  for (int i = 0; i < 5; ++i) tail += (char)sim::PeekByte(At(Psp(), (uint16_t)(0x81 + i)));
  EXPECT_EQ(tail, " /v x");

  // A memory control block takes the paragraph before the memory it describes: 'Z' marks the last
  // of the chain and 'M' any other, the owner is at offset 1 and the size in paragraphs at offset
  // 3.
  EXPECT_EQ(sim::PeekByte(At(Psp() - 1)), 'Z');
  EXPECT_EQ(sim::PeekWord(At(Psp() - 1, 1)), Psp());
  EXPECT_EQ(sim::ProgramBlockParas(), FullBlock());
  // The prefix fills the block's first 0x10 paragraphs. From there to the last byte below the top,
  // memory holds the fresh pattern, so a program that counts on zeroed memory shows up.
  EXPECT_EQ(sim::PeekByte(At(Psp() + 0x10)), sim::kFreshMemoryByte);
  EXPECT_EQ(sim::PeekByte(At(0x9000) - 1), sim::kFreshMemoryByte);

  uint16_t env = sim::PeekWord(At(Psp(), 0x2C));
  EXPECT_EQ(sim::PeekString(At(env)), "COMSPEC=C:\\CMD.COM");
  // The first string has 18 characters and its NUL, so the second starts at 19. That one takes 9
  // bytes, which puts the closing NUL at 28, the word count at 29 and the program path at 31.
  EXPECT_EQ(sim::PeekString(At(env, 19)), "PATH=C:\\");
  EXPECT_EQ(sim::PeekByte(At(env, 28)), 0);  // the second NUL
  EXPECT_EQ(sim::PeekWord(At(env, 29)), 1);
  EXPECT_EQ(sim::PeekString(At(env, 31)), "C:\\DOC.EXE");
  uint16_t env_mcb = (uint16_t)(env - 1);
  EXPECT_EQ(sim::PeekByte(At(env_mcb)), 'M');
  EXPECT_EQ(sim::PeekWord(At(env_mcb, 1)), Psp());
  EXPECT_EQ(env_mcb + 1 + sim::PeekWord(At(env_mcb, 3)), Psp() - 1);  // the chain goes on

  EXPECT_EQ(ProgramSegment(), Psp());
  EXPECT_EQ(DosProgramSegment(), Psp());
  EXPECT_EQ(HeapStartSegment(), Psp() + 0x10 + 0x250);
}

TEST_F(SimProcessTest, EnvironmentWithoutPathOrStrings) {
  sim::Program().dos2_environment = true;
  sim::LoadProgram();
  uint16_t env = sim::PeekWord(At(Psp(), 0x2C));
  size_t strings =
      std::string("COMSPEC=Z:\\COMMAND.COM").size() + 1 + std::string("PATH=Z:\\").size() + 1;
  // With both default strings present the closing NUL is at offset 32. The word after it is 0
  // instead of 1, so no program path follows.
  EXPECT_EQ(sim::PeekByte(At(env, (uint16_t)strings)), 0);
  EXPECT_EQ(sim::PeekWord(At(env, (uint16_t)(strings + 1))), 0);

  sim::Program().dos2_environment = false;
  sim::Program().environment.clear();
  sim::LoadProgram();
  // The second load builds the environment anew, so its segment is read from the prefix again.
  env = sim::PeekWord(At(Psp(), 0x2C));
  EXPECT_EQ(sim::PeekWord(At(env)), 0);  // a double NUL all the same
  EXPECT_EQ(sim::PeekWord(At(env, 2)), 1);
  EXPECT_EQ(sim::PeekString(At(env, 4)), "C:\\DOC.EXE");
}

TEST_F(SimProcessTest, BlockResizesWithinTheFreeMemory) {
  // The limit is the top of memory or the resident program, whichever is lower. With a resident at
  // 0x2000 the block may have 0x1700 paragraphs; one more gives error 8, not enough memory.
  struct Case {
    const char* name;
    uint16_t resident_above;  // 0: none
    uint16_t paras;
    uint16_t error;
  } cases[] = {
      {"shrink", 0, 0x0200, 0},
      {"whole memory", 0, 0x9000 - 0x0900, 0},
      {"past the top", 0, 0x9000 - 0x0900 + 1, 8},
      {"up to a resident program", 0x2000, 0x2000 - 0x0900, 0},
      {"into a resident program", 0x2000, 0x2000 - 0x0900 + 1, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::LoadProgram();
    sim::SetResidentAbove(c.resident_above);
    // Each case starts from a small block, so a refused resize can be told from one that took
    // effect: after an error the size must still be 0x0100.
    ASSERT_EQ(DosResizeBlock(Psp(), 0x0100), 0);
    EXPECT_EQ(DosResizeBlock(Psp(), c.paras), c.error);
    EXPECT_EQ(sim::ProgramBlockParas(), c.error ? 0x0100 : c.paras);
  }
  EXPECT_EQ(DosResizeBlock(0x1234, 0x10), 9);  // no memory control block there
}

// DOS writes the control block of the freed memory right above the block.
TEST_F(SimProcessTest, ShrinkingWritesAFreeBlockAbove) {
  sim::LoadProgram();
  ASSERT_EQ(DosResizeBlock(Psp(), 0x0200), 0);
  uint16_t free_mcb = (uint16_t)(Psp() + 0x0200);
  EXPECT_EQ(sim::PeekByte(At(Psp() - 1)), 'M');
  EXPECT_EQ(sim::PeekByte(At(free_mcb)), 'Z');
  EXPECT_EQ(sim::PeekWord(At(free_mcb, 1)), 0);
  // The new control block uses up one paragraph itself: it sits at 0x0B00 and describes 0x84FF
  // paragraphs, up to 0x9000.
  EXPECT_EQ(sim::PeekWord(At(free_mcb, 3)), 0x9000 - free_mcb - 1);
  EXPECT_EQ(sim::PeekByte(At(free_mcb + 1)), sim::kFreshMemoryByte);
  ASSERT_EQ(DosResizeBlock(Psp(), FullBlock()), 0);
  // Growing back swallows the free block, so the program's own block ends the chain again.
  EXPECT_EQ(sim::PeekByte(At(Psp() - 1)), 'Z');
}

class SimExecTest : public SimProcessTest {
 protected:
  void SetUp() override {
    SimProcessTest::SetUp();
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder.
    folder_ = std::filesystem::temp_directory_path() / ("simexec-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_);
    // The stream is a temporary, so the file is closed, and exists on disk, before the folder is
    // mounted as drive C.
    std::ofstream(folder_ / "CMD.COM") << "x";
    sim::MountDriveC(folder_.string());
    sim::LoadProgram();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::filesystem::path folder_;
};

TEST_F(SimExecTest, OutcomeIsDecidedAsDosWouldUnlessPlanned) {
  // The child needs 0x0400 paragraphs above the parent's block. The third case leaves 0x3FF, one
  // too few, and fails with 8. Error 2 means the file was not found, 3 the folder. The last case
  // has room enough, so its 11 can come only from the plan.
  struct Case {
    const char* name;
    uint16_t block;  // paras before the call
    const char* path;
    uint16_t planned;  // forced error, 0: none
    uint16_t error;
  } cases[] = {
      {"block not shrunk", 0x9000 - 0x0900, "Z:\\COMMAND.COM", 0, 8},
      {"room for the child", 0x1000, "Z:\\COMMAND.COM", 0, 0},
      {"too little room", 0x9000 - 0x0900 - 0x3FF, "Z:\\COMMAND.COM", 0, 8},
      {"no COMSPEC", 0x1000, "", 0, 2},
      {"file on C:", 0x1000, "c:\\cmd.com", 0, 0},
      {"missing on C:", 0x1000, "C:\\NONE.COM", 0, 2},
      {"missing folder", 0x1000, "C:\\DOS\\CMD.COM", 0, 3},
      {"planned failure", 0x1000, "Z:\\COMMAND.COM", 11, 11},
  };
  const char tail[] = {0, '\r'};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::PlanExec(sim::ExecPlan{c.planned, 0x0400, nullptr});
    // Some cases ask for a bigger block than the case before, which works only because a finished
    // child gives its memory back.
    ASSERT_EQ(DosResizeBlock(Psp(), c.block), 0);
    EXPECT_EQ(DosExec(c.path, tail), c.error);
    EXPECT_EQ(sim::ExecLog().back().error, c.error);
  }
}

// While the child runs it sees the block as the parent left it and uses all
// memory above it; the parent's memory below is untouched.
TEST_F(SimExecTest, ChildRunsWithTheShrunkBlockAndUsesTheMemoryAbove) {
  // This is in the last paragraph of the 0x1000 the parent keeps, the place a child that started
  // too low would overwrite first.
  sim::PokeByte(At(Psp() + 0x0FFF), 0x42);
  DosSetVector(0x1B, BreakIgnoreHandler());
  uint16_t block_seen = 0;
  FarPtr vector_seen{};
  // The action runs inside DosExec, while the child is active. It captures locals by reference, so
  // they must live until that call returns.
  sim::PlanExec(sim::ExecPlan{0, 0x0400, [&] {
                                block_seen = sim::ProgramBlockParas();
                                vector_seen = sim::VectorAt(0x1B);
                              }});
  ASSERT_EQ(DosResizeBlock(Psp(), 0x1000), 0);
  // The leading count is 3, for " /C", and leaves out the carriage return. The array has no NUL,
  // hence the explicit length of 5 when it is compared with the log.
  const char tail[] = {3, ' ', '/', 'C', '\r'};
  ASSERT_EQ(DosExec("Z:\\COMMAND.COM", tail), 0);
  EXPECT_EQ(block_seen, 0x1000);
  EXPECT_EQ(vector_seen.off, BreakIgnoreHandler().off);
  ASSERT_EQ(sim::ExecLog().size(), 1u);
  EXPECT_EQ(sim::ExecLog()[0].path, "Z:\\COMMAND.COM");
  EXPECT_EQ(sim::ExecLog()[0].tail, std::string(tail, 5));
  EXPECT_EQ(sim::ExecLog()[0].block_paras, 0x1000);
  EXPECT_EQ(sim::PeekByte(At(Psp() + 0x0FFF)), 0x42);
  // Paragraph 0x1000 past the prefix holds the control block of the freed memory, so the child's
  // own bytes are looked for from 0x1001.
  EXPECT_EQ(sim::PeekByte(At(Psp() + 0x1001)), sim::kChildMemoryByte);
  EXPECT_EQ(sim::PeekByte(At(0x9000) - 1), sim::kChildMemoryByte);
  EXPECT_EQ(sim::PeekWord(At(Psp() + 0x1000, 1)), 0);  // freed again when it ended
}

TEST_F(SimExecTest, ChildLeftResidentKeepsTheBlockFromGrowingBack) {
  sim::PlanExec(sim::ExecPlan{0, 0x0400, [] { sim::SetResidentAbove(0x3000); }});
  ASSERT_EQ(DosResizeBlock(Psp(), 0x1000), 0);
  const char tail[] = {0, '\r'};
  ASSERT_EQ(DosExec("Z:\\COMMAND.COM", tail), 0);
  // The resident program at 0x3000 now caps the block at 0x2700 paragraphs. The full size is
  // refused and leaves 0x1000 in place, while exactly 0x2700 is granted.
  EXPECT_EQ(DosResizeBlock(Psp(), FullBlock()), 8);
  EXPECT_EQ(sim::ProgramBlockParas(), 0x1000);
  EXPECT_EQ(DosResizeBlock(Psp(), 0x3000 - Psp()), 0);
}

TEST(SimRunTest, HowARunEnds) {
  sim::Reset(sim::Machine::kCga);
  sim::Outcome out = sim::Run([] { DosExit(42); });
  EXPECT_EQ(out.ending, sim::Ending::kExited);
  EXPECT_EQ(out.exit_code, 42);
  EXPECT_EQ(sim::Run([] {}).ending, sim::Ending::kReturned);
  sim::SetRunawayLimit(1000);
  // The loop has no exit of its own, so only the limit can end it, and the port read gives the
  // simulator its chance to do so.
  EXPECT_EQ(sim::Run([] {
              for (;;) InByte(0x3DA);
            }).ending,
            sim::Ending::kRunaway);
}

TEST(SimVectorsTest, InitialVectorsAndHandlersAreAllDistinct) {
  sim::Reset(sim::Machine::kVga);
  std::set<uint32_t> seen;
  for (int n = 0; n < 256; ++n) {
    FarPtr v = DosGetVector((uint8_t)n);
    EXPECT_EQ(Linear(v), Linear(sim::InitialVector((uint8_t)n)));
    seen.insert(Linear(v));
  }
  for (FarPtr h : {CriticalErrorHandler(), BreakIgnoreHandler(), DivideErrorHandler()})
    seen.insert(Linear(h));
  // 256 initial vectors plus three handlers. Any two sharing a linear address would make the set
  // smaller.
  EXPECT_EQ(seen.size(), 259u);
  DosSetVector(0x24, CriticalErrorHandler());
  // Vector n is at address n * 4, offset word first and segment word after it: 0x90 and 0x92 for
  // 24h.
  EXPECT_EQ(sim::PeekWord(0x24 * 4), CriticalErrorHandler().off);
  EXPECT_EQ(sim::PeekWord(0x24 * 4 + 2), CriticalErrorHandler().seg);
  sim::Reset(sim::Machine::kVga);
  EXPECT_EQ(Linear(DosGetVector(0x24)), Linear(sim::InitialVector(0x24)));
}

std::vector<uint8_t> MzHeader(uint16_t last_page, uint16_t pages, uint16_t header_paras,
                              uint16_t min_alloc, uint16_t sync, uint16_t colour,
                              uint16_t recorded = 0) {
  std::vector<uint8_t> h(32, 0);
  // Stores low byte first, so 0x5A4D becomes the letters 'M', 'Z' in file order.
  auto put = [&h](size_t at, uint16_t v) {
    h[at] = (uint8_t)v;
    h[at + 1] = (uint8_t)(v >> 8);
  };
  put(0x00, 0x5A4D);
  put(0x02, last_page);
  put(0x04, pages);
  put(0x08, header_paras);
  put(0x0A, min_alloc);
  put(0x1A, recorded);  // our link script's record of the payload's offset
  put(0x1C, sync);
  put(0x1E, colour);
  return h;
}

TEST(SimImageFactsTest, FactsComeFromTheMzHeader) {
  // The file size is (pages - 1) * 512 + last_page, or pages * 512 when last_page is 0. The image
  // is that size less the header, rounded up to paragraphs, plus min_alloc. In the third case 511
  // - 384 = 127 bytes, which makes 8 paragraphs.
  struct Case {
    uint16_t last_page, pages, header_paras, min_alloc, sync, colour, recorded;
    uint32_t payload_offset;
    uint16_t image_paras;
  } cases[] = {
      {0x0030, 21, 2, 0x0100, 0, 0, 0, 20 * 512 + 0x30, (20 * 512 + 0x30 - 32 + 15) / 16 + 0x100},
      {0x0000, 21, 2, 0x0010, 10135, 10178, 0, 21 * 512, (21 * 512 - 32) / 16 + 0x10},
      {0x01FF, 1, 24, 0, 0, 0, 0, 0x1FF, (0x1FF - 384 + 15) / 16},
      // Our stub's record: where the payload is, whatever the size says;
      // DOS still loads as much as the header states.
      {0x0030, 21, 2, 0x0100, 0, 0, 20 * 512 + 0x30, 20 * 512 + 0x30,
       (20 * 512 + 0x30 - 32 + 15) / 16 + 0x100},
      {0x01FF, 21, 2, 0x0100, 0, 0, 20 * 512 + 0x30, 20 * 512 + 0x30,
       (20 * 512 + 0x1FF - 32 + 15) / 16 + 0x100},
      // A record in a header of another size is no record of ours.
      {0x01FF, 1, 24, 0, 0, 0, 0x30, 0x1FF, (0x1FF - 384 + 15) / 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("payload at " + std::to_string(c.payload_offset));
    sim::Reset(sim::Machine::kVga);
    ASSERT_TRUE(sim::LoadImageFacts(
        MzHeader(c.last_page, c.pages, c.header_paras, c.min_alloc, c.sync, c.colour, c.recorded)));
    EXPECT_EQ(PayloadFileOffset(), c.payload_offset);
    EXPECT_EQ(SyncSettingFileOffset(), c.sync);
    EXPECT_EQ(ColourSettingFileOffset(), c.colour);
    EXPECT_EQ(sim::Program().image.image_paras, c.image_paras);
    EXPECT_EQ(HeapStartSegment(), sim::Program().psp_seg + 0x10 + c.image_paras);
  }
}

TEST(SimImageFactsTest, NoMzHeaderChangesNothing) {
  sim::Reset(sim::Machine::kVga);
  // A valid header goes in first, so that the last two checks can prove the failed loads left its
  // values alone: the payload at 1040 and the setting at 7.
  ASSERT_TRUE(sim::LoadImageFacts(MzHeader(0x10, 3, 2, 0, 7, 9)));
  std::vector<uint8_t> not_mz = MzHeader(0x10, 5, 2, 0, 1, 1);
  not_mz[0] = 'X';
  EXPECT_FALSE(sim::LoadImageFacts(not_mz));
  EXPECT_FALSE(sim::LoadImageFacts(std::vector<uint8_t>(20, 'M')));
  EXPECT_FALSE(sim::LoadImageFacts(MzHeader(0x10, 1, 0x40, 0, 1, 1)));  // header past the end
  EXPECT_FALSE(sim::LoadImageFacts(std::string("/nonexistent/doc.exe")));
  EXPECT_EQ(PayloadFileOffset(), 2u * 512 + 0x10);
  EXPECT_EQ(SyncSettingFileOffset(), 7u);
}

TEST(SimResetTest, NothingOfAnEarlierRunSurvives) {
  // Everything up to the second Reset dirties one piece of state after another; a new piece of
  // simulator state needs a line here and a check below.
  sim::Reset(sim::Machine::kVga);
  sim::PushKey(0x011B);
  sim::SetIdleHook([] {});
  OutWord(0x3C4, 0x0302);
  sim::SetFileAttribute("DOC.EXE", 0x21);
  sim::FailFileOp("DOC.EXE", sim::FileOp::kOpen, 5);
  sim::Program().command_tail = " /H";
  sim::SetTickCount(99);
  sim::PokeByte(0x50000, 1);
  sim::Run([] {
    uint16_t put;
    DosWriteNear(1, "x", 1, &put);
    DosSetVector(0x1B, BreakIgnoreHandler());
    DosExit(0);
  });
  sim::Reset(sim::Machine::kVga);
  EXPECT_EQ(sim::KeysWaiting(), 0u);
  EXPECT_TRUE(sim::PortTrace().empty());
  EXPECT_EQ(sim::MapMask(), 0x0F);
  EXPECT_EQ(sim::FileAttribute("DOC.EXE"), sim::kDefaultAttribute);
  EXPECT_TRUE(sim::Program().command_tail.empty());
  EXPECT_EQ(sim::TickCount(), 0u);
  EXPECT_EQ(sim::PeekByte(0x50000), 0);
  EXPECT_EQ(sim::ConsoleText(), "");
  EXPECT_EQ(Linear(sim::VectorAt(0x1B)), Linear(sim::InitialVector(0x1B)));
  uint16_t h;
  // Error 5 here would mean the planned failure had survived.
  EXPECT_EQ(DosOpen("DOC.EXE", 0, &h), 3);  // no disk mounted, no failure planned
  // With AH = 0 the call waits for a key. Had the key pushed earlier survived, the run would have
  // returned instead.
  EXPECT_EQ(sim::Run([] {
              Regs r{};
              CallInterrupt(0x16, r);
            }).ending,
            sim::Ending::kWaitingForKey);
  EXPECT_EQ(sim::IdleCalls(), 0u);
}

}  // namespace
