// settings.cpp — the user's settings: the background and text colours (F8,
// F7), the sideways shift of the Hercules picture (F5, F6; 1.30) and saving
// them into the program's own executable file (F9; 1.30). Core (both
// targets).
//
// The settings are initialised data of the program image: DOS loads their
// initial values from the file, so a byte written at its file position is
// the value the next start of that same file begins with.
#include "display/display.h"
#include "viewer/viewer.h"

// Background first, as the file holds them; the link names the symbol to
// find its file position.
extern "C" {
uint8_t ColourSettings[2] = {0x00, 0x3F};
}

namespace {

// The eight mixtures of the two-thirds bits, then the same with all three
// one-third bits added, then round again.
constexpr uint8_t kColourCycle[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                    0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
constexpr uint8_t kCycleLength = sizeof kColourCycle;

// The colour after v in the cycle; a value outside the cycle stays.
uint8_t NextColour(uint8_t v) {
  for (uint8_t i = 0; i < kCycleLength; ++i)
    if (kColourCycle[i] == v) return kColourCycle[(i + 1) % kCycleLength];
  return v;
}

// The save prompt: a box of three lines of 23 cells in the middle of the
// text area; the answer replaces the middle line.
constexpr int16_t kBoxColumn = 27;
constexpr uint8_t kBoxColour = 15;
constexpr char kBoxEdge[] = "=======================";
constexpr char kBoxQuestion[] = "|     Save ? (Y/N)    |";
constexpr char kBoxFailed[] = "|    Save failed !    |";
constexpr char kBoxSaved[] = "|      Save OK !      |";

// Kept out of line: the four calls then pass two arguments, not four.
__attribute__((noinline)) void DrawBoxLine(int16_t y, const char* text) {
  DrawNearText(kBoxColumn, y, kBoxColour, text);
}

constexpr uint16_t kArchiveOnly = 0x20;
constexpr uint8_t kReadOnlyMode = 0;
constexpr uint8_t kReadWriteMode = 2;

// Waits for one of the five answers; every other key word is read and
// dropped. True for Y or y.
bool AnswerIsYes() {
  for (;;) {
    uint16_t key = WaitForKey();
    if (key == kKeyUpperY || key == kKeyLowerY) return true;
    if (key == kKeyUpperN || key == kKeyLowerN || key == kKeyEsc) return false;
  }
}

// The file at the program's path must still be this document (a shell may
// have put another file there): its MZ header states this image's size and
// holds the settings' positions, and a payload follows the image.
bool IsOwnDocument() {
  uint16_t header[16];
  uint8_t first;
  const uint32_t image = PayloadFileOffset();
  ReadNear(header, sizeof header);
  SeekFile(image);
  ReadNear(&first, 1);
  return TakeIoStatus() == 0 && header[0] == 0x5A4D && header[1] == (uint16_t)(image % 512) &&
         header[2] == (uint16_t)((image + 511) / 512) &&
         header[14] == (uint16_t)SyncSettingFileOffset() &&
         header[15] == (uint16_t)ColourSettingFileOffset();
}

// Hercules keeps its picture shift, every other adapter its two colours.
// Nothing is written unless the file is open and positioned at the setting:
// an offset of 0 means the build does not know where it lies. False when
// nothing was written.
bool WriteSettingBytes() {
  uint8_t sync = (uint8_t)(HerculesGraphicsCrtc[2] >> 8);
  bool hercules = AdapterKind == kHercules;
  uint32_t at = hercules ? SyncSettingFileOffset() : ColourSettingFileOffset();
  if (at == 0) return false;
  SeekFile(at);
  if (TakeIoStatus() != 0) return false;  // written now, the bytes would land elsewhere
  if (hercules)
    WriteNear(&sync, 1);
  else
    WriteNear(ColourSettings, 2);
  return true;
}

// Opens the own file for writing, not creating it, so its length and every
// other byte stay; the read-only attribute is lifted for the write, and the
// date, time and attributes are put back. True when the open, the seek, the
// write and the close all succeeded.
bool WriteSettings() {
  const char* path = ProgramPath();
  TakeIoStatus();  // a failure left pending by an earlier operation is not the save's
  FileOpenMode = kReadWriteMode;
  uint16_t attributes = ReadFileAttribute(path);
  WriteFileAttribute(path, kArchiveOnly);
  OpenOwnFile();
  uint32_t stamp = ReadFileStamp();
  bool placed = IsOwnDocument() && WriteSettingBytes();
  WriteFileStamp(stamp);  // before the close, which would stamp the file with the time now
  CloseFile();
  WriteFileAttribute(path, attributes);
  bool ok = TakeIoStatus() == 0 && placed;
  FileOpenMode = kReadOnlyMode;
  return ok;
}

}  // namespace

void SetUserPalette() {
  SetPaletteRegister(0, BackgroundColour);
  SetPaletteRegister(15, TextColour);
}

void CycleColour(uint8_t reg, uint8_t& setting) {
  setting = NextColour(setting);
  SetPaletteRegister(reg, setting);
}

// The graphics page is not cleared: the same picture comes back shifted.
void ShiftHerculesPicture(int16_t direction) {
  if (AdapterKind != kHercules) return;
  uint16_t pair = HerculesGraphicsCrtc[2];
  uint8_t sync = (uint8_t)(pair >> 8);
  sync = (uint8_t)(direction == 1 ? sync + 1 : sync - 1);
  HerculesGraphicsCrtc[2] = (uint16_t)((pair & 0x00FF) | (sync << 8));
  HerculesGraphicsOn();
}

// The box clears the text area, so the page is drawn afresh afterwards.
void SaveSettings() {
  const int16_t top = (int16_t)((PageRows - 3) / 2 * 15);
  const int16_t last = (int16_t)(Screen.bottom - 18);
  ClearOverlay(last);
  DrawBoxLine(top, kBoxEdge);
  DrawBoxLine((int16_t)(top + 15), kBoxQuestion);
  DrawBoxLine((int16_t)(top + 30), kBoxEdge);
  if (AnswerIsYes()) {
    bool saved = WriteSettings();
    DrawBoxLine((int16_t)(top + 15), saved ? kBoxSaved : kBoxFailed);
    WaitForKey();
  }
  CloseOverlay(last);
}
