// volume_run.cpp — running the chosen volume: its name from the menu's own,
// the memory it needs from its MZ header and payload (as makedoc counts it),
// the check against the largest free block once the menu has given back
// everything but its program, the EXEC with the menu's adapter switch, and
// the way back. Core (both targets).
#include "display/display.h"
#include "menu/menu.h"
#include "payload/payload.h"

namespace {

constexpr uint16_t kPrefixParas = 16;
constexpr uint32_t kLargestSavedArea110 = 37124;  // the page 1.10 saves for F1 or F2
constexpr uint16_t kPathRoom = 80;
constexpr uint8_t kNameChars = 8;
constexpr uint16_t kEnvironmentScanLimit = 32767;  // DOS environments are at most 32 KiB

uint16_t Word(const uint8_t* b) { return (uint16_t)(b[0] | (b[1] << 8)); }
uint32_t Paras(uint32_t bytes) { return (bytes + 15) >> 4; }

// What the volume's loader allocates for a payload of `count` glyphs and
// `text` bytes of text, as the viewer of this version does.
uint32_t PayloadParas(uint16_t count, int32_t text) {
  uint16_t glyph_bytes = (uint16_t)(count * kGlyphBytes);
  uint32_t paras = Paras(kFontBytes) + (count ? Paras(glyph_bytes) : 0);
  if (text <= 0) return paras;  // the volume says it holds no data and ends
  uint32_t l = (uint32_t)text;
  if constexpr (kVersion == 110) {
    if (l > kMaxText110Bytes) l = kMaxText110Bytes;
    return paras + Paras(l + 1) + Paras(kLargestSavedArea110);
  }
  return paras + l / kTextBlockBytes * Paras(kTextBlockBytes) + Paras(l % kTextBlockBytes);
}

// Paragraphs the volume at `path` takes: prefix, image, zeroed data and
// stack as its header states, and its payload. 0 when it cannot be opened
// or is no MZ executable.
uint32_t VolumeParas(const char* path) {
  uint16_t handle, got = 0;
  if (DosOpen(path, 0, &handle) != 0) return 0;
  uint8_t h[12] = {0};
  uint8_t count[2] = {0, 0};
  uint32_t size = 0, at = 0;
  DosReadNear(handle, h, sizeof h, &got);
  uint32_t image = (uint32_t)Word(h + 4) * 512 - (Word(h + 2) ? 512 - Word(h + 2) : 0);
  bool mz = got == sizeof h && h[0] == 'M' && h[1] == 'Z' && Word(h + 4) != 0;
  if (mz && DosSeek(handle, 0, image + kFontBytes, &at) == 0) DosReadNear(handle, count, 2, &got);
  DosSeek(handle, 2, 0, &size);
  DosClose(handle);
  if (!mz) return 0;
  uint16_t n = Word(count);
  int32_t text = (int32_t)(size - image - kFontBytes - kCountBytes - (uint16_t)(n * kGlyphBytes));
  return kPrefixParas + Paras(image - Word(h + 8) * 16u) + Word(h + 10) + PayloadParas(n, text);
}

// The environment DOS copies for the child (its strings, the double NUL,
// the count word and the child's path, in paragraphs), and the control
// blocks of that copy and of the child's own block.
uint32_t ExecOverheadParas(const char* path) {
  SetGs(FarPeekWord(MakeFar(ProgramSegment(), 0x2C)));
  uint16_t n = 0;
  while (n < kEnvironmentScanLimit && ReadGs16(n) != 0) ++n;
  return Paras(n + 2u + 2u + TextLength(path) + 1u) + 2;
}

char* Decimal(char* out, uint32_t v) {
  char digits[12];
  char* first = PutDecimal(digits + sizeof digits - 1, (uint16_t)(v > 0xFFFF ? 0xFFFF : v));
  digits[sizeof digits - 1] = 0;
  return Append(out, first, out + 12);
}

// "Not enough memory for C:\NOTES3.EXE": "it needs 612 KB, 590 KB are free".
void ShowShortage(const char* path, uint32_t need, uint32_t free) {
  char first[96], second[64];
  Append(Append(first, "Not enough memory for ", first + sizeof first), path, first + sizeof first);
  char* p = Append(second, "it needs ", second + sizeof second);
  p = Decimal(p, (need * 16 + 1023) / 1024);
  p = Append(p, " KB, ", second + sizeof second);
  p = Decimal(p, free * 16 / 1024);
  Append(p, " KB are free", second + sizeof second);
  ShowMessage(first, second);
}

void ShowFailure(const char* what, const char* path, uint16_t error) {
  char first[96], second[32];
  Append(Append(first, what, first + sizeof first), path, first + sizeof first);
  char* p = Append(second, "DOS error ", second + sizeof second);
  Decimal(p, error);
  ShowMessage(first, error ? second : "");
}

// The block could not be grown back (the volume left a resident program
// above it): the menu ends in text mode rather than load into memory it
// does not hold.
[[noreturn]] void EndWithoutMemory() {
  WriteConsoleText("Not enough memory to return to ", false);
  WriteConsoleText(ProgramPath(), true);
  EndProgram(0);
}

// With the payload given back the menu keeps only its prefix, code, data
// and stack; the rest of its block goes to DOS for the volume.
bool RunWithin(const char* path, uint32_t need, uint32_t* free) {
  const uint16_t block = ReadProgramBlockSize();
  ReleasePayload();
  ResizeProgramBlock((uint16_t)(HeapStartSegment() - ProgramSegment()));
  *free = DosLargestFreeBlock();
  bool fits = need + ExecOverheadParas(path) <= *free;
  if (fits) {
    char tail[8] = {0};  // " /V" and the like: the menu's switch, as it was typed
    if (SwitchedAdapter() != kAdapterNone) Append(Append(tail, " ", tail + 8), FirstArgument(), tail + 8);
    LeaveGraphicsMode();
    SwapRuntimeVectors();
    RunChildProgram(path, tail);
    SwapRuntimeVectors();
  }
  ResizeProgramBlock(block);
  if (ReadProgramBlockSize() < block) EndWithoutMemory();
  ReadEntries();
  if (fits) {
    EnterGraphicsMode();
    DrawMenu();
  }
  return fits;
}

}  // namespace

bool VolumePath(int16_t k, int16_t count, char* path, uint16_t room) {
  const char* own = ProgramPath();
  uint16_t name = 0, dot = 0, n = 0;
  for (; own[n]; ++n) {
    if (own[n] == '\\' || own[n] == ':') name = (uint16_t)(n + 1), dot = 0;
    if (own[n] == '.') dot = n;
  }
  if (n == name) return false;
  if (dot == 0) dot = n;
  char digits[8], last[8];
  digits[7] = last[7] = 0;
  const char* number = PutDecimal(digits + 7, (uint16_t)k);
  uint16_t base = (uint16_t)(dot - name);
  uint16_t most = (uint16_t)(kNameChars - TextLength(PutDecimal(last + 7, (uint16_t)count)));
  if (base > most) base = most;
  const char* ext = dot < n ? own + dot : ".EXE";
  if (name + base + TextLength(number) + TextLength(ext) + 1u > room) return false;
  char* p = path;
  for (uint16_t i = 0; i < name + base; ++i) *p++ = own[i];
  while (*number) *p++ = *number++;
  while (*ext) *p++ = *ext++;
  *p = 0;
  return true;
}

void RunVolume(int16_t k) {
  char path[kPathRoom];
  if (!VolumePath(k, EntryCount, path, sizeof path)) {
    ShowMessage("The volumes' names follow from the menu's own,", "which DOS did not give");
    return;
  }
  uint32_t need = VolumeParas(path), free = 0;
  if (need == 0) return ShowFailure("Can't find ", path, 0);
  if (!RunWithin(path, need, &free)) return ShowShortage(path, need + ExecOverheadParas(path), free);
  if (ChildRunError) return ShowFailure("Can't run ", path, ChildRunError);
  if (k < EntryCount) MoveBar((int16_t)(k + 1));
}
