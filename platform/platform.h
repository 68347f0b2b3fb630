// platform.h — everything the core needs of the PC: BIOS, DOS, ports, memory.
// Platform boundary. Each function says who implements it:
//   [backend]  platform/dos (real mode) or platform/sim (simulated PC, host);
//   [facade]   platform/*.cpp, built once on the backend primitives.
#pragma once
#include <stdint.h>

#include "platform/far.h"
#include "platform/version.h"

// ---------------------------------------------------------------------------
// Backend primitives
// ---------------------------------------------------------------------------

// Registers of a software interrupt, for a caller that needs them all.
struct Regs {
  uint16_t ax, bx, cx, dx, si, di, es;
  bool carry;  // carry flag after the call
  bool zero;   // zero flag after the call
};
void CallInterrupt(uint8_t vector, Regs& r);  // [backend]

// Video BIOS (INT 10h), keyboard (INT 16h) and clock (INT 1Ah) services.
void SetVideoMode(uint8_t mode);                  // [backend]
uint8_t GetVideoMode();                           // [backend]
void SetPaletteRegister(uint8_t reg, uint8_t value);  // [backend]
uint16_t QueryEgaInfo();      // [backend] BX after AH=12h BL=10h: BL still 10h means no EGA
uint8_t QueryVideoState();    // [backend] AL after AX=1B00h: 1Bh means VGA
uint16_t QueryDisplayCombination();  // [backend] BX after AX=1A00h when AL came back 1Ah, else 0
uint8_t CallVideoExtension(uint16_t ax_in);  // [backend] AH after the call (91h: only AH is set)
uint16_t WaitForKey();        // [backend]
bool IsKeyWaiting();          // [backend]
uint32_t ReadTickCount();     // [backend]

uint8_t InByte(uint16_t port);              // [backend]
void OutByte(uint16_t port, uint8_t v);     // [backend]
void OutWord(uint16_t port, uint16_t v);    // [backend] low byte to port, high to port+1

// Raw DOS services. Each returns the DOS error code, 0 on success.
uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle);          // [backend] 3Dh
uint16_t DosClose(uint16_t handle);                                          // [backend] 3Eh
uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got);    // [backend] 3Fh
uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put);   // [backend] 40h
uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got);         // [backend]
uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put);  // [backend]
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos);   // [backend] 42h
uint16_t DosGetAttributes(const char* path, uint16_t* attr);                 // [backend] 4300h
uint16_t DosSetAttributes(const char* path, uint16_t attr);                  // [backend] 4301h
uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date);       // [backend] 5700h
uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date);         // [backend] 5701h
uint16_t DosResizeBlock(uint16_t seg, uint16_t paras);                       // [backend] 4Ah
uint16_t DosLargestFreeBlock();  // [backend] 48h for FFFFh paragraphs: the largest free block
uint16_t DosExec(const char* path, const char* tail);  // [backend] 4B00h; tail: count, text, CR
FarPtr DosGetVector(uint8_t n);                        // [backend] 35h
void DosSetVector(uint8_t n, FarPtr handler);          // [backend] 25h
[[noreturn]] void DosExit(uint8_t code);               // [backend] 4Ch
uint16_t DosProgramSegment();                          // [backend] 51h

// What the start-up code of the backend knows about the program's memory.
uint16_t ProgramSegment();     // [backend] prefix segment, kept since start-up
uint16_t HeapStartSegment();   // [backend] first paragraph above code, data and stack
// Handlers of the run-time support, installed at start-up and by 1.30's main.
FarPtr CriticalErrorHandler();  // [backend] INT 24h: fail the call, never prompt
FarPtr BreakIgnoreHandler();    // [backend] an IRET: INT 23h and 1.30's INT 1Bh
FarPtr DivideErrorHandler();    // [backend] INT 00h: run-time error 200

// Facts of the executable image, computed by the link from where things lie.
uint32_t PayloadFileOffset();      // [backend] file size as the MZ header states it
uint32_t SyncSettingFileOffset();  // [backend] value byte of Hercules register 2 (1.30 saves it)
uint32_t ColourSettingFileOffset();// [backend] BackgroundColour, then TextColour (1.30 saves them)

// ---------------------------------------------------------------------------
// Start and end of the run-time support   [facade]
// ---------------------------------------------------------------------------

// The whole run: StartRuntime, ProgramMain, EndProgram(0). The backend's
// start-up calls it; the simulated PC's tests run it.
extern "C" void RunProgram();
// Called first by RunProgram, before the program's main: reads
// the command tail, environment and program path, sets up the heap, saves the
// run-time vectors and installs the run-time handlers.
void StartRuntime();
// The program itself, defined by the viewer (or a benchmark or test program).
void ProgramMain();

[[noreturn]] void EndProgram(uint8_t code);
// Ends with a run-time error report; the code is the exit code. The
// backend's divide fault handler calls it with 200.
[[noreturn]] void RunError(uint8_t code);
void SwapRuntimeVectors();

// ---------------------------------------------------------------------------
// Memory block and video port services   [facade]
// ---------------------------------------------------------------------------
uint16_t GetProgramSegment();
uint16_t ReadProgramBlockSize();
void ResizeProgramBlock(uint16_t paras);
void SetInterruptVector(uint8_t n, FarPtr handler);
void SetMapMask(uint8_t mask);   // 1.10 two byte outputs, 1.30 one word
void WriteHerculesConfig(uint8_t v);
uint8_t ReadHerculesModeControl();
void WriteCrtcPair(uint16_t index_and_value);  // index low, value high
void WriteHerculesModeControl(uint8_t v);
uint8_t ReadHerculesStatus();
void ResetBiosCursorWord();

// ---------------------------------------------------------------------------
// File, heap, environment, console and child program services   [facade]
// ---------------------------------------------------------------------------

// I/O status codes.
constexpr uint16_t kIoFileNotFound = 2;
constexpr uint16_t kIoPathNotFound = 3;
constexpr uint16_t kIoAccessDenied = 5;
constexpr uint16_t kIoShortRead = 100;
constexpr uint16_t kIoShortWrite = 101;
constexpr uint16_t kIoFileNotOpen = 103;
constexpr uint8_t kHeapExhausted = 203;

extern uint8_t FileOpenMode;  // 0 read-only, 2 read/write
void OpenOwnFile();
void SeekFile(uint32_t offset);
void ReadBlock(FarPtr buf, uint16_t n);
void ReadNear(void* buf, uint16_t n);
void WriteBlock(FarPtr buf, uint16_t n);
void WriteNear(const void* buf, uint16_t n);
uint32_t GetFileLength();
void CloseFile();
uint16_t ReadFileAttribute(const char* path);
void WriteFileAttribute(const char* path, uint16_t attr);
uint32_t ReadFileStamp();  // time low, date high
void WriteFileStamp(uint32_t stamp);
uint16_t TakeIoStatus();
void EndOnIoError();

// Heap of paragraphs above the program's segment; blocks start at offset 0.
FarPtr AllocateBlock(uint32_t bytes);
void ReleaseBlock(FarPtr block);  // the newest block only
uint32_t FreeHeapBytes();
typedef void (*HeapHook)(uint32_t bytes);
void SetHeapFailureHook(HeapHook hook);  // 1.30; nullptr: run-time error 203

const char* ProgramPath();     // empty when DOS gave none
const char* FirstArgument();   // first word of the command tail
// The value of the environment string NAME=value, NAME as DOS keeps it (in
// capitals); a static buffer, empty when absent.
const char* LookUpEnvironment(const char* name);
// Writes the decimal digits of v backwards, the last in front of `end`, and
// returns where the first lies.
char* PutDecimal(char* end, uint16_t v);
void WriteConsoleText(const char* text, bool line_end);
extern uint16_t ChildRunError;
void RunChildProgram(const char* path, const char* tail);
