// platform.h — everything the core needs of the PC: BIOS, DOS, ports, memory.
// Platform boundary: the backend's primitives (backend.h, the same for both
// versions) and the facade built once per version on them (platform/*.cpp).
#pragma once
#include <stdint.h>

#include "platform/backend.h"
#include "platform/far.h"
#include "platform/version.h"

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
// backend's divide fault handler calls it with 200 (start.S, by its C name).
extern "C" [[noreturn]] void RunError(uint8_t code);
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
// C names: the fuzzers wrap both at link time (fuzz/CMakeLists.txt).
extern "C" FarPtr AllocateBlock(uint32_t bytes);
extern "C" void ReleaseBlock(FarPtr block);  // the newest block only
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
