// sim.h — test controls of the simulated PC: power it on as one of five
// machines, set up the program's DOS surroundings, run a program, and look at
// what it did (memory, ports, BIOS calls, files, exec, screen). Host side of
// the platform boundary; the program itself sees only platform.h.
//
// Typical use: Reset(machine), adjust Program() and the other controls, then
// Run(program). Everything stays as the run left it until the next Reset, so
// a test can inspect the PC, or run a second program on the same PC.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/adapters.h"
#include "platform/far.h"

// The registers of a simulated software interrupt (INT 10h, 16h, 1Ah).
struct Regs {
  uint16_t ax, bx, cx, dx, si, di, es;
  bool carry;  // carry flag after the call
  bool zero;   // zero flag after the call
};
// The interrupt's handlers of the simulated BIOS, as INT n would reach them.
void CallInterrupt(uint8_t vector, Regs& r);

namespace sim {

// ---------------------------------------------------------------------------
// Machine and runs
// ---------------------------------------------------------------------------

// kMda is a monochrome text adapter without the Hercules graphics and signature.
// The machines: one with each adapter of platform/adapters.h, valued by its
// AdapterKind code, and one with a monochrome display adapter (no graphics).
enum class Machine : int16_t {
  kCga = ::kCga,
  kEga = ::kEga,
  kVga = ::kVga,
  kHercules = ::kHercules,
  kMda = ::kAdapterNone,
};
// The machine with the adapter of an entry of kAdapters.
inline Machine MachineOf(const AdapterEntry& adapter) { return static_cast<Machine>(adapter.kind); }

// Power-on state of the whole PC for a machine: memory, vectors, BIOS, video,
// keyboard, clock, files and every control below back to their defaults.
void Reset(Machine machine);
Machine CurrentMachine();

enum class Ending {
  kExited,         // DosExit; exit_code holds the code
  kWaitingForKey,  // the program waits for a key and nobody pushed one
  kCtrlBreak,      // Ctrl-Break reached DOS's own INT 23h handler, which ended the program
  kCriticalError,  // a disk error with INT 24h still at DOS's handler: DOS would ask the user
  kReturned,       // the program function returned without ending through DOS
  kRunaway,        // more BIOS and DOS calls and port reads than the runaway limit
};

struct Outcome {
  Ending ending;
  uint8_t exit_code;        // kExited only
  std::string stdout_text;  // everything written to handles 1 and 2 during the run
  int open_files;           // handles the program left open (DOS closed them at the end)
};

// Loads the program's surroundings (LoadProgram) and calls `program` as the
// loaded program; returns how it ended.
Outcome Run(const std::function<void()>& program);
// A run stops as kRunaway after this many calls and port reads (default 50 million).
void SetRunawayLimit(uint64_t calls);
// Counts from zero again: a long interactive run restarts it whenever the
// program has waited for the user.
void RestartRunawayCount();

// ---------------------------------------------------------------------------
// The program and its DOS surroundings, laid out at the start of every run
// ---------------------------------------------------------------------------

// Facts of the executable image (the link computes them on DOS).
struct ImageFacts {
  uint32_t payload_offset = 0;
  uint32_t sync_setting_offset = 0;
  uint32_t colour_setting_offset = 0;
  uint16_t image_paras = 0x300;  // code, data, zeroed data and stack
};

struct ProgramSetup {
  uint16_t psp_seg = 0x0800;         // program segment prefix
  uint16_t memory_top_seg = 0xA000;  // end of conventional memory
  std::string command_tail;          // as DOS passes it, usually with a leading blank: " /V"
  std::vector<std::string> environment{"COMSPEC=Z:\\COMMAND.COM", "PATH=Z:\\"};
  std::string program_path = "C:\\DOC.EXE";
  bool dos2_environment = false;  // no program path behind the strings (the word is 0)
  ImageFacts image;
};
ProgramSetup& Program();

// Image facts from a document executable's own MZ header (the
// file size it states, the settings' file positions, the image paragraphs).
// False, and nothing changed, when the bytes hold no MZ header.
bool LoadImageFacts(const std::string& host_path);
bool LoadImageFacts(const std::vector<uint8_t>& bytes);

// Writes the environment, memory control blocks and program segment prefix
// from Program() into memory and fills the program's block with a filler
// byte, as DOS loading the program would leave it. Run calls it first.
void LoadProgram();
constexpr uint8_t kFreshMemoryByte = 0xCC;  // the program's block at load
constexpr uint8_t kChildMemoryByte = 0x5A;  // memory a child program used

// ---------------------------------------------------------------------------
// Memory and interrupt vectors
// ---------------------------------------------------------------------------

// Through the same decoding as the program's accesses (planes, unbacked windows).
uint8_t PeekByte(uint32_t linear);
uint16_t PeekWord(uint32_t linear);
void PokeByte(uint32_t linear, uint8_t v);
void PokeWord(uint32_t linear, uint16_t v);
std::string PeekString(uint32_t linear);  // up to the NUL
// Writes to addresses no adapter of this machine decodes (they are lost).
uint32_t UnbackedWrites();

FarPtr InitialVector(uint8_t n);  // power-on value of interrupt vector n
FarPtr VectorAt(uint8_t n);       // value now, from the table in memory

// ---------------------------------------------------------------------------
// Access checks, for hostile input
// ---------------------------------------------------------------------------

// Once started, every access of the program to memory (its far accessors,
// and DOS's transfers into and out of its buffers) must fall in an allowed
// range, or the fault handler is called. Always allowed: reading the BIOS
// data area, the program segment prefix, the environment block and the
// program's memory control block; writing the cursor word of page 0
// (0040:0050); reading and writing the framebuffer
// the adapter shows in its mode now: A000h for the pixel rows of mode 10h or
// 12h, B800h 16 KiB in mode 6, the Hercules graphics page the mode control
// register shows (32 KiB), the mono text page in Hercules text mode, and no
// framebuffer at all in a colour text mode; between A0000h and BFFFFh only
// that counts. Everything else must be allowed below, typically each heap
// block as the program allocates it. The test's own Peek and Poke are never
// checked. Reset ends the checks.
struct AccessFault {
  bool write;
  uint32_t linear;
};
void StartAccessChecks();
bool AccessChecksOn();
void AllowRead(uint32_t linear, uint32_t bytes);
void AllowReadWrite(uint32_t linear, uint32_t bytes);
void Disallow(uint32_t linear);  // every range that starts there (a released block)
// Narrows the writes into the adapter windows (A0000h-BFFFFh) until
// ClearWriteLimit: each must also fall in one of these ranges (the cells of
// the text row being drawn, say); an empty list allows no write into them
// at all. Writes elsewhere are not limited.
struct AccessRange {
  uint32_t linear, bytes;
};
void LimitWrites(const std::vector<AccessRange>& ranges);
// Narrows the writes into the framebuffer further, to the cells of byte
// columns column0 to column1 - 1 on pixel rows row0 to row1 - 1 as the mode
// shown lays them out (planes, CGA's two banks, Hercules' four); in a text
// mode, and with an empty rectangle, no write reaches it at all.
struct CellRect {
  int column0, column1, row0, row1;
};
void LimitWritesToCells(const CellRect& cells);
void ClearWriteLimit();  // both limits
// The default handler prints the access and the allowed ranges to stderr
// and aborts; a handler that returns lets the access go on unchecked.
void SetAccessFaultHandler(std::function<void(const AccessFault&)> handler);

// ---------------------------------------------------------------------------
// Video BIOS and adapter registers
// ---------------------------------------------------------------------------

// What adapter detection reads. Reset fills them for the machine; a test may
// change them afterwards to emulate MCGA, an EGA with 64 KB, an EGA on a
// monochrome display and so on.
struct VideoAnswers {
  uint8_t initial_mode;             // AH=0Fh before the first mode set
  bool ega_info;                    // AH=12h BL=10h answers with:
  uint16_t ega_info_bx;             //   BH display (0 colour, 1 mono), BL memory (3 = 256 KB)
  uint16_t ega_info_cx;             //   feature and switch settings
  bool display_combination;         // AX=1A00h answers AL=1Ah with:
  uint16_t display_combination_bx;  //   BL active, BH alternate display code
  bool state_info;                  // AX=1B00h answers AL=1Bh
};
VideoAnswers& VideoBiosAnswers();

// A resident program hooked into INT 10h: it sees every call first and
// returns true when it answered it (the BIOS then does nothing).
void InstallVideoExtension(std::function<bool(Regs&)> handler);

struct Int10Call {
  uint16_t ax, bx;  // as the program passed them
};
const std::vector<Int10Call>& Int10Log();
struct PaletteCall {
  uint8_t reg, value;
};
const std::vector<PaletteCall>& PaletteLog();  // every AX=1000h call, any machine

uint8_t VideoMode();  // what AH=0Fh would report
uint8_t PaletteRegister(int reg);
uint8_t MapMask();
uint8_t PlaneByte(int plane, uint16_t offset);
void SetPlaneByte(int plane, uint16_t offset, uint8_t v);
uint8_t CrtcRegister(int index);  // Hercules/MDA 6845, registers 0 to 17
uint8_t HerculesModeControl();    // last value written to 3B8h
uint8_t HerculesConfig();         // last value written to 3BFh
// Reads of 3BAh so far; bit 7 drops during the last reads of every
// kRetracePeriodReads (Hercules only).
void SetStatusReadCount(uint32_t reads);
constexpr uint32_t kRetracePeriodReads = 32;
constexpr uint32_t kRetraceReads = 4;

// ---------------------------------------------------------------------------
// Ports
// ---------------------------------------------------------------------------

struct PortWrite {
  uint16_t port;
  uint16_t value;
  bool word;  // one OutWord (low byte to port, high byte to port + 1)
  bool operator==(const PortWrite& o) const {
    return port == o.port && value == o.value && word == o.word;
  }
};
const std::vector<PortWrite>& PortTrace();  // every OUT, in order
void ClearPortTrace();
uint32_t PortReads(uint16_t port);

// ---------------------------------------------------------------------------
// Keyboard and clock
// ---------------------------------------------------------------------------

void PushKey(uint16_t key);
void PushKeys(std::initializer_list<uint16_t> keys);
size_t KeysWaiting();

// Called when the program waits for a key with none queued (INT 16h AH=00h),
// or has polled (AH=01h) and found none the idle-poll limit times in a row.
// It may look at the screen and push keys; if it pushes none, the run ends
// with kWaitingForKey.
void SetIdleHook(std::function<void()> hook);
void SetIdlePollLimit(int polls);  // default 3
uint32_t IdleCalls();

// Ctrl-Break during a run (from the idle hook or a child). With INT 1Bh at its
// BIOS value the break reaches DOS, which calls INT 23h: DOS's own handler
// ends the run with kCtrlBreak, a handler of the program takes it and the run
// goes on. With 1Bh pointed elsewhere the program took the break itself.
void PressCtrlBreak();
struct BreakCounts {
  int taken_at_1b;   // INT 1Bh pointed into the program
  int taken_at_23h;  // reached DOS; INT 23h pointed into the program
};
BreakCounts CtrlBreakCounts();

// The BIOS tick count (INT 1Ah AH=00h; mirrored at 0040:006Ch) advances by one
// every `reads` reads of it (default 8).
void SetTickCount(uint32_t ticks);
uint32_t TickCount();
void SetReadsPerTick(uint32_t reads);

// ---------------------------------------------------------------------------
// DOS files: drive C: is a host folder
// ---------------------------------------------------------------------------

void MountDriveC(const std::string& host_folder);

// Attributes and stamps live in a table of the sim, keyed by the DOS path
// ("C:\DOC.EXE", "doc.exe" and "\DOC.EXE" name the same file).
struct FileStamp {
  uint16_t time, date;
  bool operator==(const FileStamp& o) const { return time == o.time && date == o.date; }
};
constexpr FileStamp kDefaultStamp{0x6000, 0x1CA1};  // 1994-05-01 12:00:00
constexpr FileStamp kCurrentStamp{0x7BC5, 0x2154};  // 1996-10-20 15:30:10, "now"
constexpr uint16_t kDefaultAttribute = 0x20;        // archive
uint16_t FileAttribute(const std::string& dos_path);
void SetFileAttribute(const std::string& dos_path, uint16_t attr);
FileStamp GetFileStamp(const std::string& dos_path);
void SetFileStamp(const std::string& dos_path, FileStamp stamp);
void SetCurrentStamp(FileStamp stamp);  // what a file written now gets at close

// Failures. An injected failure returns `error` from the operation on that
// file after `after_calls` calls of it succeeded, and from every later call.
enum class FileOp { kOpen, kRead, kWrite, kSeek, kClose };
void FailFileOp(const std::string& dos_path, FileOp op, uint16_t error, int after_calls = 0);
// Writes fail with kWriteProtectError and move no byte; with INT 24h still at
// DOS's handler the run ends with kCriticalError instead (DOS would prompt).
void WriteProtectFile(const std::string& dos_path);
void WriteProtectDisk(bool on);
constexpr uint16_t kWriteProtectError = 19;
// Free space: a write that would grow the files beyond it puts fewer bytes.
void SetDiskFreeBytes(uint64_t bytes);

int OpenFileCount();
const std::string& ConsoleText();  // handles 1 and 2 so far in this run

// ---------------------------------------------------------------------------
// DOS memory and child programs
// ---------------------------------------------------------------------------

// What the next EXECs do. With error 0, DOS decides: an empty path or a
// missing C: file fails with 2 or 3, less than child_paras free above the
// program's block with 8; otherwise the child "runs": it uses (fills with
// kChildMemoryByte) all memory above the block, as_child is called, and it ends.
struct ExecPlan {
  uint16_t error = 0;
  uint16_t child_paras = 0x0400;
  std::function<void()> as_child;
};
void PlanExec(ExecPlan plan);
struct ExecCall {
  std::string path;
  std::string tail;      // count byte, text, CR, as passed
  uint16_t block_paras;  // the program's block size at the call
  uint16_t error;        // what DosExec returned
};
const std::vector<ExecCall>& ExecLog();

// A block some other program holds from this segment on (0: none): the
// program's block cannot grow into it. A child may set it to stay resident.
void SetResidentAbove(uint16_t seg);
uint16_t ProgramBlockParas();  // size in the program's memory control block

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------

enum class ScreenKind { kText, kCgaGraphics, kPlanarGraphics, kHerculesGraphics, kBlank };

// What the adapter shows now. Text modes are drawn as blocks where a cell
// holds a visible character (no font): 640x400 on colour adapters, 720x350 on
// monochrome ones. Hercules graphics and mono text are light grey on black,
// as the capture of a monochrome screen shows them; CGA graphics white.
struct Picture {
  ScreenKind kind;
  uint8_t mode;  // BIOS mode (7 on monochrome machines)
  int width_px, height_px;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top first

  uint32_t Pixel(int x, int y) const;  // 0xRRGGBB
};
Picture RenderScreen();

// The RGB of a 6-bit EGA colour value (bits 0-2 blue, green, red at 2/3,
// bits 3-5 the same at 1/3), 0xRRGGBB.
uint32_t EgaColour(uint8_t value);

}  // namespace sim
