// loader.cpp — reads the payload of the program's own file into memory: the
// font, the glyphs and the text. Core (both targets).
//
// 1.10 ends the program on a failed guarded step (the I/O status is the exit
// code); 1.30 guards nothing, so any failure shows up as a short text.
#include "payload/payload.h"

FarPtr FontBlock;
FarPtr GlyphTable;
uint16_t GlyphCount;
FarPtr TextBlocks[kMaxTextBlocks + 1];

namespace {

// 1.10 keeps its text in one block with 16-bit positions: a longer text is
// cut to what such a block can index.
constexpr uint32_t kMaxText110 = 65535;

void Guarded() {
  if constexpr (kVersion == 110) EndOnIoError();
}

void EndWithNoData() {
  WriteConsoleText("There are no data(s) in ", false);
  WriteConsoleText(ProgramPath(), true);
  Guarded();
  EndProgram(0);
}

// The glyph count, or 0 when this read or any step before it failed.
uint16_t ReadGlyphCount() {
  uint8_t count[2] = {0, 0};
  ReadNear(count, 2);
  if (TakeIoStatus() != 0) return 0;
  return (uint16_t)(count[0] | (count[1] << 8));
}

// 1.10: one block of L bytes (at most kMaxText110), and one byte more
// holding a CR, so that a line whose end the text lacks still ends inside
// what was loaded.
FarPtr ReadText110(uint32_t length) {
  FarPtr text = AllocateBlock(length + 1);
  ReadBlock(text, (uint16_t)length);
  Guarded();
  FarPoke(FarAdvance(text, length), '\r');
  TextBlocks[1] = text;
  return text;
}

// 1.30: blocks of 64000 bytes back to back, then the remainder; the heap
// places them one after the other, so the text is one contiguous sequence.
FarPtr ReadText130(uint32_t length) {
  uint32_t blocks = length / kTextBlockBytes;
  uint16_t rest = (uint16_t)(length % kTextBlockBytes);
  if (blocks + (rest ? 1 : 0) > kMaxTextBlocks) HeapFailureHook(length);
  uint8_t k = 1;
  for (; k <= blocks; ++k) {
    TextBlocks[k] = AllocateBlock(kTextBlockBytes);
    ReadBlock(TextBlocks[k], kTextBlockBytes);
  }
  if (rest) {
    TextBlocks[k] = AllocateBlock(rest);
    ReadBlock(TextBlocks[k], rest);
  }
  return TextBlocks[1];
}

}  // namespace

void HeapFailureHook(uint32_t bytes) {
  if (bytes == 0) return;
  WriteConsoleText("\aNot enough memory !!", true);  // the bell, then the line
  EndProgram(0);
}


uint32_t ReadPayload(FarPtr* text_out) {
  const uint32_t payload = PayloadFileOffset();
  if constexpr (!kDosLoadsImage)  // zeroed data at load on DOS; the sim keeps globals
    for (FarPtr& block : TextBlocks) block = FarPtr{0, 0};
  FileOpenMode = 0;
  OpenOwnFile();
  Guarded();
  SeekFile(payload);
  Guarded();
  FontBlock = AllocateBlock(kFontBytes);
  ReadBlock(FontBlock, kFontBytes);
  uint16_t count = ReadGlyphCount();
  uint16_t glyph_bytes = (uint16_t)(count * kGlyphBytes);  // 16 bits, as the format says
  GlyphTable = FarPtr{0, 0};
  GlyphCount = 0;
  if (count > 0) {
    GlyphTable = AllocateBlock(glyph_bytes);
    ReadBlock(GlyphTable, glyph_bytes);
    Guarded();
    GlyphCount = glyph_bytes / kGlyphBytes;
  }
  int32_t length = (int32_t)(GetFileLength() - payload - kFontBytes - glyph_bytes - kCountBytes);
  Guarded();
  if (length <= 0) EndWithNoData();
  if (kVersion == 110 && (uint32_t)length > kMaxText110) length = kMaxText110;
  FarPtr text = (kVersion == 110) ? ReadText110((uint32_t)length) : ReadText130((uint32_t)length);
  CloseFile();
  Guarded();
  *text_out = text;
  return (uint32_t)length;
}

void LoadPayload(bool whole_index) {
  FarPtr text;
  uint32_t length = ReadPayload(&text);
  StartLineIndex(text, length);
  if (whole_index) FinishLineIndex();
}

// The loader allocated the font, the glyphs, then the text blocks: they go
// back newest first, each the heap's newest block at the time.
void ReleasePayload() {
  for (uint8_t k = kMaxTextBlocks; k >= 1; --k) {
    if (TextBlocks[k].seg) ReleaseBlock(TextBlocks[k]);
    TextBlocks[k] = FarPtr{0, 0};
  }
  if (GlyphTable.seg) ReleaseBlock(GlyphTable);  // allocated whenever the count was not 0
  ReleaseBlock(FontBlock);
  GlyphTable = FontBlock = FarPtr{0, 0};
  GlyphCount = 0;
}
