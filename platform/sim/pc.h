// pc.h — the state of the simulated PC, one global made of one struct per
// unit, and what the unit files share. Host side, internal to platform/sim.
#pragma once
#include <stdint.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "sim.h"

namespace sim {

// ---------------------------------------------------------------------------
// Memory
// ---------------------------------------------------------------------------

constexpr uint32_t kMemoryBytes = 0x110000;  // 1 MiB and the 64 KiB past FFFF:0000
constexpr uint32_t kEgaWindow = 0xA0000;     // the four planes
constexpr uint32_t kMonoWindow = 0xB0000;    // MDA text, Hercules page 0
constexpr uint32_t kColourWindow = 0xB8000;  // CGA, colour text, Hercules page 1
constexpr uint32_t kWindowsEnd = 0xC0000;
constexpr uint32_t kPlaneBytes = 0x10000;

constexpr uint32_t kPageShift = 12;  // dirty tracking in 4 KiB pages

struct Memory {
  std::vector<uint8_t> ram;  // kMemoryBytes from Reset on
  // Pages written since the last Reset, which zeroes only those: the fuzz
  // targets power the PC on for every input.
  std::vector<uint8_t> dirty = std::vector<uint8_t>(kMemoryBytes >> kPageShift, 1);
  SegmentWindows windows{};
  uint32_t unbacked_writes = 0;
};

// ---------------------------------------------------------------------------
// EGA/VGA: sequencer, planes, attribute palette
// ---------------------------------------------------------------------------

constexpr uint8_t kSeqReset = 0;
constexpr uint8_t kSeqClockingMode = 1;
constexpr uint8_t kSeqMapMask = 2;
constexpr uint8_t kSeqCharacterMap = 3;
constexpr uint8_t kSeqMemoryMode = 4;
constexpr uint8_t kSeqRegisters = 5;
constexpr uint8_t kMapMaskAllPlanes = 0x0F;

struct Vga {
  std::vector<uint8_t> planes[4];
  bool planes_dirty = true;  // written since they were last zeroed
  uint8_t seq_index = 0;
  uint8_t seq[kSeqRegisters] = {};
  uint8_t palette[16] = {};
};

// ---------------------------------------------------------------------------
// Hercules / MDA: 6845, mode control, status, configuration switch
// ---------------------------------------------------------------------------

constexpr int kCrtcRegisters = 18;
constexpr uint8_t kCrtcHorizontalDisplayed = 1;
constexpr uint8_t kCrtcVerticalDisplayed = 6;
constexpr uint8_t kCrtcMaxScanLine = 9;

constexpr uint8_t kModeHighResolution = 0x01;  // MDA text clock
constexpr uint8_t kModeGraphics = 0x02;
constexpr uint8_t kModeVideoEnable = 0x08;
constexpr uint8_t kModeBlink = 0x20;
constexpr uint8_t kModePage1 = 0x80;
constexpr uint8_t kConfigAllowGraphics = 0x01;
constexpr uint8_t kConfigEnablePage1 = 0x02;
constexpr uint8_t kStatusNotRetrace = 0x80;  // Hercules: bit 7 low during vertical retrace

struct Hercules {
  uint8_t crtc_index = 0;
  uint8_t crtc[kCrtcRegisters] = {};
  uint8_t mode_control = kModeVideoEnable | kModeBlink;  // 28h
  uint8_t config = 0;
  uint32_t status_reads = 0;
};

// ---------------------------------------------------------------------------
// BIOS, keyboard, clock, ports
// ---------------------------------------------------------------------------

struct BiosVideo {
  VideoAnswers answers{};
  bool mode_set = false;  // until then AH=0Fh reports answers.initial_mode
  uint8_t mode = 3;
  std::vector<Int10Call> log;
  std::vector<PaletteCall> palette_log;
  std::function<bool(Regs&)> extension;
};

struct Keyboard {
  std::deque<uint16_t> queue;
  int empty_polls = 0;
  int idle_poll_limit = 3;
  std::function<void()> idle;
  uint32_t idle_calls = 0;
  BreakCounts breaks{};
};

struct Clock {
  uint32_t ticks = 0;
  uint32_t reads = 0;
  uint32_t reads_per_tick = 8;
};

struct Ports {
  std::vector<PortWrite> trace;
  std::map<uint16_t, uint32_t> reads;
};

// ---------------------------------------------------------------------------
// DOS
// ---------------------------------------------------------------------------

constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrVolume = 0x08;
constexpr uint16_t kAttrDirectory = 0x10;

struct FileMeta {
  uint16_t attr = kDefaultAttribute;
  FileStamp stamp = kDefaultStamp;
};

struct FileFault {
  uint16_t error = 0;  // 0: none
  int after_calls = 0;
  int calls = 0;
};

struct FileControls {
  FileFault faults[5];  // by FileOp
  bool write_protected = false;
};

// One entry of the job file table: a file the program opened.
struct OpenFile {
  bool open = false;
  int fd = -1;
  std::string key;  // canonical DOS path
  uint8_t access = 0;
  uint32_t pos = 0;
  FileStamp stamp{};
  bool written = false;    // since open or since the last stamp set
  bool stamp_set = false;  // 5701h after the last write
};

constexpr int kHandles = 20;
constexpr int kFirstFileHandle = 5;  // 0-4: CON, CON, CON, AUX, PRN

struct DosFiles {
  std::string root;  // host folder of C:\ (empty: no disk)
  OpenFile handles[kHandles];
  std::map<std::string, FileMeta> meta;
  std::map<std::string, FileControls> controls;
  bool disk_protected = false;
  uint64_t disk_free = UINT64_MAX;
  FileStamp now = kCurrentStamp;
  std::string console;
};

struct DosProcess {
  ProgramSetup setup;
  uint16_t env_seg = 0;
  uint16_t resident_above = 0;
  ExecPlan plan;
  std::vector<ExecCall> exec_log;
};

struct RunState {
  bool running = false;
  uint64_t calls = 0;
  uint64_t call_limit = 50000000;
};

// ---------------------------------------------------------------------------
// Access checks
// ---------------------------------------------------------------------------

struct AllowedRange {
  uint32_t start, end;  // [start, end)
  bool write;           // reads and writes; else reads only
};

// The framebuffer the adapter shows now, and how it lays out its pixel
// rows: how many banks of 8 KiB take turns (0: the linear planes), or
// kTextPage for a text page, which has none.
constexpr int kTextPage = -1;
struct FramebufferSpan {
  uint32_t start = 0, end = 0;
  int banks = kTextPage;
};

// The ranges are the truth; access_checks.cpp keeps a byte map of them
// (and of the write limit) for a check of one load per access.
struct AccessChecks {
  bool on = false;
  bool framebuffer_known = false;  // cleared by every change of mode or Hercules register
  FramebufferSpan framebuffer;
  std::vector<AllowedRange> ranges;         // as the test allowed them
  std::vector<AllowedRange> program_areas;  // BIOS data, prefix, environment, block header
  bool writes_limited = false;
  std::vector<AccessRange> write_limit;  // sorted, without overlaps
  bool cells_limited = false;
  CellRect cells{};
  std::function<void(const AccessFault&)> on_fault;
};

struct Pc {
  Machine machine = Machine::kVga;
  Memory memory;
  AccessChecks checks;
  Vga vga;
  Hercules herc;
  BiosVideo video;
  Keyboard keyboard;
  Clock clock;
  Ports ports;
  DosFiles files;
  DosProcess process;
  RunState run;
};
extern Pc pc;

// ---------------------------------------------------------------------------
// Shared between the unit files
// ---------------------------------------------------------------------------

// How a run stops from inside the program: thrown, caught by Run.
struct RunStop {
  Ending ending;
  uint8_t exit_code;
};
[[noreturn]] void StopRun(Ending ending, uint8_t exit_code = 0);
void CountCall();  // a BIOS or DOS call or a port read, for the runaway guard

inline bool HasPlanes() { return pc.machine == Machine::kEga || pc.machine == Machine::kVga; }
inline bool IsMono() { return pc.machine == Machine::kHercules || pc.machine == Machine::kMda; }
inline bool SameFar(FarPtr a, FarPtr b) { return a.seg == b.seg && a.off == b.off; }

// Called for every access of the program while the checks are on; calls the
// fault handler when no allowed range holds the byte.
void CheckAccess(uint32_t linear, bool write);
void FramebufferChanged();  // the mode or a Hercules register changed
// The program's own areas as DOS laid them out, after a load.
void AllowProgramAreas();
// Zeroes the byte maps of the checks; Reset calls it before it forgets them.
void ForgetAccessChecks();

// Plain memory, below the adapter decoding (for the BIOS and DOS themselves).
uint8_t RamByte(uint32_t linear);
uint16_t RamWord(uint32_t linear);
void SetRamByte(uint32_t linear, uint8_t v);
void SetRamWord(uint32_t linear, uint16_t v);
void FillRam(uint32_t linear, uint8_t v, uint32_t n);
void ZeroMemory();  // all of it, by clearing the pages written since the last time
void FillRamWords(uint32_t linear, uint16_t v, uint32_t words);
// The program's accesses to n bytes from a linear address (DOS's transfers),
// checked as byte by byte.
void ReadLinear(uint8_t* out, uint32_t linear, uint32_t n);
void WriteLinear(uint32_t linear, const uint8_t* in, uint32_t n);
void ZeroPlanes();  // the same for the four planes

// Power-on state of each unit, for Reset.
void PowerOnMemory();
void PowerOnVga();
void PowerOnHercules();
void PowerOnVideoBios();
void PowerOnClock();
void PowerOnVectors();

// BIOS services.
void Int10(Regs& r);
void Int16(Regs& r);
void Int1A(Regs& r);
void SetPaletteDefaults();
void ProgramMonoText();  // the mono BIOS's mode 7: CRTC, mode control, blank page

// Port handlers, named after their port.
uint8_t ReadPort3B4();
void WritePort3B4(uint8_t v);
uint8_t ReadPort3B5();
void WritePort3B5(uint8_t v);
uint8_t ReadPort3B8();
void WritePort3B8(uint8_t v);
uint8_t ReadPort3BA();
void WritePort3BF(uint8_t v);
uint8_t ReadPort3C4();
void WritePort3C4(uint8_t v);
uint8_t ReadPort3C5();
void WritePort3C5(uint8_t v);

// Screen pieces.
bool HerculesGraphicsShown();
void RenderPlanar(Picture& pic, int width_px, int height_px);
void RenderHerculesGraphics(Picture& pic);
void SetPixel(Picture& pic, int x, int y, uint32_t rgb);

// DOS pieces.
std::string CanonicalDosPath(const std::string& dos_path);
struct ResolvedPath {
  uint16_t error;    // 0, or 2 (no such file), 3 (no such path)
  std::string host;  // host path of the file or folder
  std::string key;   // canonical DOS path
  bool is_directory;
};
ResolvedPath ResolveDosPath(const char* dos_path);
FileMeta& MetaOf(const std::string& key);
FileControls& ControlsOf(const std::string& key);
// The injected failure of this call of op on the file, 0 if none.
uint16_t InjectedFailure(const std::string& key, FileOp op);
// Handles a write on write-protected media: ends the run when DOS would
// prompt (INT 24h still at DOS's handler), else returns the error.
uint16_t WriteProtectFailure();
bool FileWriteProtected(const std::string& key);
int CloseAllFiles();  // DOS closes what an ended program left open

}  // namespace sim
