// Which adapter the machine has: 1.10's detection codes, 1.30's probe, the
// Hercules retrace watch, and the notice to a resident video extension.
#include <functional>
#include <vector>

#include "display_fixture.h"

namespace {

using disptest::DisplayTest;

// One row of a detection table. `machine` and `adjust` set up the simulated PC, and `kind` is the
// code the routine must return for it.
struct DetectCase {
  const char* name;
  sim::Machine machine;
  std::function<void(sim::VideoAnswers&)> adjust;  // what the BIOS answers differently
  int16_t kind;
};

void AsIs(sim::VideoAnswers&) {}

// The display combination (AX=1A00h) answered with active display `code`.
std::function<void(sim::VideoAnswers&)> Combination(uint8_t code) {
  // `code` is captured by value because the returned function outlives this call. A row that needs
  // further changes builds the function, applies it at once, as in Combination(0x05)(a), and then
  // edits the other answers.
  return [code](sim::VideoAnswers& a) {
    a.display_combination = true;
    a.display_combination_bx = code;
  };
}

class AdapterTest : public DisplayTest {
 protected:
  // Runs one detection routine on a fresh PC. The answers are adjusted between the reset and the
  // run, so a row's changes are in place when the routine asks. The BIOS log and port counts can
  // still be read after the return, which the mode 7 test relies on.
  int16_t Detect(const DetectCase& c, int16_t (*detect)()) {
    int16_t kind = 0;
    sim::Reset(c.machine);
    c.adjust(sim::VideoBiosAnswers());
    sim::Outcome out = sim::Run([&] { kind = detect(); });
    EXPECT_EQ(out.ending, sim::Ending::kReturned);
    return kind;
  }
};

#if VIEWER_VERSION == 110
TEST_F(AdapterTest, DetectionCodes110) {
  const DetectCase cases[] = {
      {"cga", sim::Machine::kCga, AsIs, kCga},
      {"ega", sim::Machine::kEga, AsIs, kEga},
      {"vga", sim::Machine::kVga, AsIs, kVga},
      {"hercules", sim::Machine::kHercules, AsIs, kHercules},
      {"mda", sim::Machine::kMda, AsIs, kNotDetected},
      {"EGA with 64 KB", sim::Machine::kEga, [](sim::VideoAnswers& a) { a.ega_info_bx = 0x0000; },
       kEga64K},
      {"EGA on a mono display", sim::Machine::kEga,
       [](sim::VideoAnswers& a) {
         a.initial_mode = 7;
         // In the EGA information call BH = 1 reports a mono display and BL = 3 reports 256 KB, so
         // this row differs from the 64 KB row in both bytes.
         a.ega_info_bx = 0x0103;
       },
       kEgaMono},
      {"MCGA", sim::Machine::kVga,
       [](sim::VideoAnswers& a) {
         Combination(0x0C)(a);
         a.ega_info = false;
       },
       kMcga},
      {"VGA on a mono display", sim::Machine::kVga, Combination(0x07), kVga},
      {"combination: EGA", sim::Machine::kEga, Combination(0x04), kEga},
      {"combination: EGA mono", sim::Machine::kEga,
       [](sim::VideoAnswers& a) {
         Combination(0x05)(a);
         a.ega_info_bx = 0x0103;
       },
       kEgaMono},
      {"combination: CGA", sim::Machine::kCga, Combination(0x02), kCga},
      {"combination: MDA on a Hercules card", sim::Machine::kHercules, Combination(0x01),
       kHercules},
      {"combination: MDA", sim::Machine::kMda, Combination(0x01), kNotDetected},
      {"VGA state call only", sim::Machine::kVga,
       [](sim::VideoAnswers& a) { a.display_combination = false; }, kVga},
  };
  for (const DetectCase& c : cases) EXPECT_EQ(Detect(c, DetectAdapter), c.kind) << c.name;
}
#endif  // VIEWER_VERSION == 110

#if VIEWER_VERSION == 130
// The MDA row is where the versions part: the same machine gives kMonoTextOnly here and
// kNotDetected in 1.10's detection.
TEST_F(AdapterTest, Probe130) {
  const DetectCase cases[] = {
      {"cga", sim::Machine::kCga, AsIs, kCga},
      {"ega", sim::Machine::kEga, AsIs, kEga},
      {"vga", sim::Machine::kVga, AsIs, kVga},
      {"hercules", sim::Machine::kHercules, AsIs, kHercules},
      {"mda", sim::Machine::kMda, AsIs, kMonoTextOnly},
  };
  for (const DetectCase& c : cases) EXPECT_EQ(Detect(c, ProbeAdapter), c.kind) << c.name;
}
#endif  // VIEWER_VERSION == 130

#if VIEWER_VERSION == 130
// In mode 7 only the retrace watch runs, even where the EGA and VGA calls
// would answer.
TEST_F(AdapterTest, ProbeInMode7AsksNothingElse) {
  auto answering = [](sim::VideoAnswers& a) {
    a.ega_info = true;
    a.state_info = true;
  };
  for (const DetectCase& c : {DetectCase{"hercules", sim::Machine::kHercules, answering, kHercules},
                              DetectCase{"mda", sim::Machine::kMda, answering, kMonoTextOnly}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Detect(c, ProbeAdapter), c.kind);
    // AH = 0Fh asks for the current video mode. A logged call with another function number fails
    // here even if the returned kind is right.
    for (const sim::Int10Call& call : sim::Int10Log()) EXPECT_EQ(call.ax >> 8, 0x0F);
    // An empty log would pass the loop above too; the reads of the status port show that the watch
    // ran.
    EXPECT_GT(sim::PortReads(0x3BA), 0u);
  }
}
#endif  // VIEWER_VERSION == 130

// The watch decides as soon as it sees bit 7, also when it starts in a
// retrace; without the bit it gives up when the tick changes.
TEST_F(AdapterTest, RetraceProbe) {
  struct Case {
    const char* name;
    sim::Machine machine;
    // Where in the simulated retrace cycle the probe starts. From kRetraceReads before the end of
    // the period, that many reads lack bit 7 and the next one shows it, hence kRetraceReads + 1;
    // from 0 the first read already does.
    uint32_t status_reads_before;
    bool hercules;
    uint32_t reads;  // of port 3BAh; 0: any
  } cases[] = {
      {"Hercules", sim::Machine::kHercules, 0, true, 1},
      {"Hercules in a retrace", sim::Machine::kHercules,
       sim::kRetracePeriodReads - sim::kRetraceReads, true, sim::kRetraceReads + 1},
      {"MDA", sim::Machine::kMda, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset(c.machine);
    sim::SetStatusReadCount(c.status_reads_before);
    // Starts as the wrong answer, because the run's outcome is not checked: if the probe never
    // returns a value, the comparison below fails.
    bool found = !c.hercules;
    uint32_t ticks = sim::TickCount();
    sim::Run([&] { found = HerculesRetraceProbe(); });
    EXPECT_EQ(found, c.hercules);
    if (c.reads) EXPECT_EQ(sim::PortReads(0x3BA), c.reads);
    if (!c.hercules) EXPECT_NE(sim::TickCount(), ticks);
  }
}

TEST_F(AdapterTest, VideoExtensionNotice) {
  struct Case {
    const char* name;
    bool installed;
    uint16_t answer_ax;  // what the extension leaves in AX for AH=91h
    std::vector<uint16_t> calls;
  } cases[] = {
      {"no extension", false, 0, {0x9100}},
      {"an extension answers", true, 0x0000, {0x9100, 0x8041}},
      {"an extension leaves AH", true, 0x9100, {0x9100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    sim::Reset(sim::Machine::kVga);
    if (c.installed)
      sim::InstallVideoExtension([&](Regs& r) {
        if ((r.ax >> 8) == 0x91) r.ax = c.answer_ax;
        return true;
      });
    sim::Run([] { CheckVideoExtension(); });
    std::vector<uint16_t> calls;
    for (const sim::Int10Call& call : sim::Int10Log()) calls.push_back(call.ax);
    // The whole list is compared, so an extra or missing call fails. Answer 0000h changes AH from
    // 91h to 00h and the 8041h call must follow; answer 9100h leaves AH at 91h and the log must
    // end after the first call.
    EXPECT_EQ(calls, c.calls);
  }
}

}  // namespace
