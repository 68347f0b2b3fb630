// shell.cpp — the command shell escape of F2: the free heap goes back to DOS,
// the command interpreter named by COMSPEC runs with an empty command line,
// and then the memory, the graphics mode, the page and the colours come
// back; when the interpreter cannot be started a message box says so. Core
// (both targets).
//
// The heap's free memory lies in one piece at the top of the program's
// block (the viewer allocates only while loading, and 1.10 gives each
// SavedArea back before the next), so S - F paragraphs, S the block and F
// the free heap, cover everything in use.
#include "display/display.h"
#include "viewer/viewer.h"

namespace {

// Paragraphs kept above the memory in use while the interpreter runs.
constexpr uint16_t kMargin110 = 15;
constexpr uint16_t kMargin130 = 5;

constexpr char kExecFailed110[] = " Could not execute COMMAND.COM \r";
constexpr char kPressKey110[] = "        Press any key  ...     \r";
constexpr uint8_t kMessageColour110 = 14;
constexpr int16_t kMessageWidth110 = 248;  // 31 cells, in pixels
constexpr char kExecFailed130[] = "Can't execute COMMAND.COM";
constexpr char kPressKey130[] = "Press any key ...";
constexpr uint8_t kMessageColour130 = 13;

int16_t MessageTop() { return (int16_t)((PageRows - 2) / 2 * 15); }

uint16_t FreeHeapParas() { return (uint16_t)(FreeHeapBytes() / 16); }

// Said on the text screen before the interpreter starts.
void AnnounceShell() {
  WriteConsoleText("Type EXIT to return to ", false);
  WriteConsoleText(ProgramPath(), true);
}

// The block could not be grown back (the interpreter left a resident program
// above it): the heap's upper part is no longer ours, so the viewer ends
// here in text mode instead of drawing into memory it does not hold.
[[noreturn]] void EndWithoutMemory() {
  WriteConsoleText("Not enough memory to return to ", false);
  WriteConsoleText(ProgramPath(), true);
  EndProgram(0);
}

// The interpreter runs with the run-time's vectors as they were before the
// program started and with the block cut to what is in use plus a margin.
void RunInterpreter(uint16_t block_paras, uint16_t free_paras, uint16_t margin) {
  SwapRuntimeVectors();
  ResizeProgramBlock((uint16_t)(block_paras - free_paras + margin));
  RunChildProgram(LookUpEnvironment("COMSPEC"), "");
  ResizeProgramBlock(block_paras);
  SwapRuntimeVectors();
  if (ReadProgramBlockSize() < block_paras) EndWithoutMemory();
}

// Drawn on the fresh screen before the page comes back over it.
void ShowExecFailure110() {
  const int16_t x = (int16_t)((Screen.right - kMessageWidth110) / 2), y = MessageTop();
  ClearPixelRows(x, y, (int16_t)(x + kMessageWidth110), (int16_t)(y + 29));
  DrawNearText(x, y, kMessageColour110, kExecFailed110);
  DrawNearText(x, (int16_t)(y + 15), kMessageColour110, kPressKey110);
  WaitForKey();
}

void ShowExecFailure130() {
  const int16_t y = MessageTop();
  DrawNearText(25, y, kMessageColour130, kExecFailed130);
  DrawNearText(32, (int16_t)(y + 15), kMessageColour130, kPressKey130);
  WaitForKey();
  ClearPixelRows(25, y, 53, (int16_t)(y + 30));
}

// The page is kept in a SavedArea, taken before the free heap is measured
// so that it lies in the memory the program keeps.
void ShellEscape110() {
  const int16_t last = (int16_t)(Screen.bottom - 16);
  FarPtr saved = SaveScreenRows(last);
  const uint16_t block_paras = ReadProgramBlockSize();
  const uint16_t free_paras = FreeHeapParas();
  SetVideoMode(3);  // whatever the adapter, Hercules included
  AnnounceShell();
  EndOnIoError();
  RunInterpreter(block_paras, free_paras, kMargin110);
  EnterGraphicsMode();
  if (ChildRunError != 0) ShowExecFailure110();
  SetUserPalette();
  RestoreArea(0, 0, 15, saved);
  ReleaseBlock(saved);
  DrawStatusLine();
}

// 1.30 keeps nothing of the screen: the page is drawn afresh.
void ShellEscape130() {
  const uint16_t block_paras = ReadProgramBlockSize();
  const uint16_t free_paras = FreeHeapParas();
  LeaveGraphicsMode();
  AnnounceShell();
  RunInterpreter(block_paras, free_paras, kMargin130);
  EnterGraphicsMode();
  if (ChildRunError != 0) ShowExecFailure130();
  SetUserPalette();
  RedrawPage();
  DrawStatusLine();
}

}  // namespace

void ShellEscape() {
  if constexpr (kVersion == 110)
    ShellEscape110();
  else
    ShellEscape130();
}
