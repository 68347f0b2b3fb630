// runtime.cpp — start and end of the run-time support: the command tail, the
// environment and the program's path, the interrupt vectors the run-time
// takes over, console output, the child program, and ending. Facade, built
// on the backend primitives; the same code runs on DOS and the simulated PC.
#include "platform/platform.h"
#include "platform/facade_internal.h"

uint16_t ChildRunError;

namespace {

constexpr uint16_t kEnvironmentScanLimit = 32768;  // DOS environments are at most 32 KiB

char g_program_path[128];
char g_first_argument[128];
char g_environment_value[256];

// The vectors the run-time saves at start, swaps around a child and gives
// back at the end; 1.30's run-time also keeps INT 21h.
constexpr uint8_t kRuntimeVectors[] = {0x00, 0x02, 0x1B, 0x23, 0x24, 0x34, 0x35, 0x36, 0x37, 0x38,
                                       0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x75, 0x21};
constexpr uint8_t kRuntimeVectorCount = sizeof(kRuntimeVectors) - (kVersion == 130 ? 0 : 1);
FarPtr g_saved_vectors[sizeof(kRuntimeVectors)];

uint16_t EnvironmentSegment() { return FarPeekWord(MakeFar(ProgramSegment(), 0x2C)); }

// Offset of the byte after the environment's double NUL, or 0 if none is
// found within the scan limit.
uint16_t EnvironmentEnd(uint16_t env) {
  for (uint16_t i = 0; i + 1 < kEnvironmentScanLimit; ++i)
    if (FarPeek(MakeFar(env, i)) == 0 && FarPeek(MakeFar(env, (uint16_t)(i + 1))) == 0)
      return (uint16_t)(i + 2);
  return 0;
}

// Copies a NUL-terminated far string into dst (at most cap - 1 characters).
void CopyFarString(char* dst, uint16_t cap, FarPtr src) {
  uint16_t n = 0;
  for (char c; n + 1 < cap && (c = (char)FarPeek(MakeFar(src.seg, (uint16_t)(src.off + n)))) != 0;)
    dst[n++] = c;
  dst[n] = 0;
}

// DOS 3 and later place a count word (1) and the program's full path behind
// the environment strings; DOS 2 places nothing.
void ReadProgramPath() {
  if constexpr (!kDosLoadsImage) g_program_path[0] = 0;  // as a freshly loaded image has it
  uint16_t env = EnvironmentSegment();
  uint16_t end = EnvironmentEnd(env);
  if (end == 0 || FarPeekWord(MakeFar(env, end)) != 1) return;
  CopyFarString(g_program_path, sizeof g_program_path, MakeFar(env, (uint16_t)(end + 2)));
}

// The first word of the command tail: characters up to 32 separate words.
void ReadFirstArgument() {
  uint16_t psp = ProgramSegment();
  uint8_t count = FarPeek(MakeFar(psp, 0x80));
  if (count > 127) count = 127;
  uint16_t i = 0, n = 0;
  while (i < count && FarPeek(MakeFar(psp, (uint16_t)(0x81 + i))) <= 32) ++i;
  while (i < count && n + 1u < sizeof g_first_argument) {
    uint8_t c = FarPeek(MakeFar(psp, (uint16_t)(0x81 + i++)));
    if (c <= 32) break;
    g_first_argument[n++] = (char)c;
  }
  g_first_argument[n] = 0;
}

void SaveRuntimeVectors() {
  for (uint8_t i = 0; i < kRuntimeVectorCount; ++i)
    g_saved_vectors[i] = DosGetVector(kRuntimeVectors[i]);
}

// Divide faults become run-time error 200, Ctrl-C is ignored, and a critical
// error fails the DOS call (an I/O status) instead of prompting.
void InstallRuntimeHandlers() {
  DosSetVector(0x00, DivideErrorHandler());
  DosSetVector(0x23, BreakIgnoreHandler());
  DosSetVector(0x24, CriticalErrorHandler());
}

uint16_t Length(const char* s) {
  uint16_t n = 0;
  while (s[n]) ++n;
  return n;
}

}  // namespace

extern "C" void RunProgram() {
  StartRuntime();
  ProgramMain();
  EndProgram(0);
}

// The state set to its initial values here is what a program image DOS has
// just loaded already holds: only the simulated PC, which runs the program
// again and again in one image, needs it set.
void StartRuntime() {
  if constexpr (!kDosLoadsImage) {
    ChildRunError = 0;
    FileOpenMode = 0;
    StartFiles();
  }
  ReadProgramPath();
  ReadFirstArgument();
  StartHeap();
  SaveRuntimeVectors();
  InstallRuntimeHandlers();
}

void SwapRuntimeVectors() {
  for (uint8_t i = 0; i < kRuntimeVectorCount; ++i) {
    FarPtr current = DosGetVector(kRuntimeVectors[i]);
    DosSetVector(kRuntimeVectors[i], g_saved_vectors[i]);
    g_saved_vectors[i] = current;
  }
}

// Swapping puts the saved vectors back; what it keeps of ours is not used.
void EndProgram(uint8_t code) {
  SwapRuntimeVectors();
  DosExit(code);
}

void RunError(uint8_t code) {
  char number[4];
  number[3] = 0;
  WriteConsoleText("Runtime error ", false);
  WriteConsoleText(PutDecimal(number + 3, code), true);
  TakeIoStatus();
  EndProgram(code);
}

const char* ProgramPath() { return g_program_path; }
const char* FirstArgument() { return g_first_argument; }

const char* LookUpEnvironment(const char* name) {
  g_environment_value[0] = 0;
  uint16_t env = EnvironmentSegment();
  uint16_t end = EnvironmentEnd(env);
  for (uint16_t at = 0; at + 1 < end;) {
    uint16_t i = 0;
    while (name[i] && FarPeek(MakeFar(env, (uint16_t)(at + i))) == (uint8_t)name[i]) ++i;
    if (!name[i] && FarPeek(MakeFar(env, (uint16_t)(at + i))) == '=') {
      CopyFarString(g_environment_value, sizeof g_environment_value,
                    MakeFar(env, (uint16_t)(at + i + 1)));
      return g_environment_value;
    }
    while (FarPeek(MakeFar(env, at)) != 0) ++at;  // next string
    ++at;
  }
  return g_environment_value;
}

// One copy for the run-time error and the status line.
__attribute__((noinline)) char* PutDecimal(char* end, uint16_t v) {
  do {
    *--end = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  return end;
}

// The text, then with line_end the line end, each written only if all
// went well before; a failure or a short write is recorded.
void WriteConsoleText(const char* text, bool line_end) {
  static const char kCrLf[2] = {'\r', '\n'};
  uint16_t n = Length(text), put, error;
  for (;;) {
    put = 0;
    error = n ? DosWriteNear(1, text, n, &put) : 0;
    if (error || put < n || !line_end) break;
    text = kCrLf;
    n = 2;
    line_end = false;
  }
  if (error) RecordIoStatus(error);
  else if (put < n) RecordIoStatus(kIoShortWrite);
}

void RunChildProgram(const char* path, const char* tail) {
  char program[80];
  char command_tail[128];
  uint8_t n = 0;
  for (; n < 79 && path[n]; ++n) program[n] = path[n];
  program[n] = 0;
  for (n = 0; n < 126 && tail[n]; ++n) command_tail[1 + n] = tail[n];
  command_tail[0] = (char)n;
  command_tail[1 + n] = '\r';
  ChildRunError = DosExec(program, command_tail);
}
