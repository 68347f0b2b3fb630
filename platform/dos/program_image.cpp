// program_image.cpp (DOS) — what the start-up code and the link know about
// this program: its prefix segment, where the heap starts, the run-time's
// handlers and the file positions the link computed. Real-mode side.
#include "platform/platform.h"

extern "C" {
uint16_t g_prefix_segment;  // set by start.S before anything else runs
extern char __segment_paragraphs[];
extern char __file_bytes[];
extern char __sync_setting_file_offset[];
extern char __colour_setting_file_offset[];
void BreakIgnoreEntry();
void CriticalErrorEntry();
void DivideErrorEntry();
}

namespace {

uint16_t CodeSegment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

uint16_t Symbol(const void* p) { return (uint16_t)(uintptr_t)p; }

// Link-time values below 64 KiB, taken whole: a constant to the compiler
// (cut to 16 bits, each would be computed at run time).
uint32_t LinkValue(const void* p) { return (uint32_t)(uintptr_t)p; }

FarPtr HandlerAddress(void (*entry)()) { return FarPtr{Symbol((const void*)entry), CodeSegment()}; }

}  // namespace

uint16_t ProgramSegment() { return g_prefix_segment; }

uint16_t HeapStartSegment() {
  return (uint16_t)(CodeSegment() + LinkValue(__segment_paragraphs));
}

FarPtr CriticalErrorHandler() { return HandlerAddress(CriticalErrorEntry); }
FarPtr BreakIgnoreHandler() { return HandlerAddress(BreakIgnoreEntry); }
FarPtr DivideErrorHandler() { return HandlerAddress(DivideErrorEntry); }

uint32_t PayloadFileOffset() { return LinkValue(__file_bytes); }
uint32_t SyncSettingFileOffset() { return LinkValue(__sync_setting_file_offset); }
uint32_t ColourSettingFileOffset() { return LinkValue(__colour_setting_file_offset); }
