// heap.cpp — the paragraph heap above the program's segment. Blocks are
// taken from the bottom up and only the newest can be given back, so the
// free memory is always one piece at the top of the program's block: the
// shell escape hands exactly that piece to the command interpreter.
// Facade, built on the backend primitives.
#include "platform/facade_internal.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t kMaxBlocks = 32;

uint16_t g_heap_top;  // first free paragraph
uint16_t g_heap_end;  // first paragraph past the program's block
uint16_t g_block_starts[kMaxBlocks];
uint8_t g_block_count;
HeapHook g_failure_hook;

}  // namespace

void StartHeap() {
  g_heap_top = HeapStartSegment();
  g_heap_end = FarPeekWord(MakeFar(ProgramSegment(), 2));
  if (g_heap_end < g_heap_top) g_heap_end = g_heap_top;
  if constexpr (!kDosLoadsImage) {  // as a freshly loaded image has them
    g_block_count = 0;
    g_failure_hook = nullptr;
  }
}

void SetHeapFailureHook(HeapHook hook) { g_failure_hook = hook; }

FarPtr AllocateBlock(uint32_t bytes) {
  uint32_t paras = (bytes + 15) >> 4;
  if (paras > (uint32_t)(g_heap_end - g_heap_top)) {
    if (g_failure_hook) g_failure_hook(bytes);
    else RunError(kHeapExhausted);
    return FarPtr{0, 0};
  }
  uint16_t seg = g_heap_top;
  g_heap_top = (uint16_t)(g_heap_top + paras);
  if (g_block_count < kMaxBlocks) g_block_starts[g_block_count++] = seg;
  return FarPtr{0, seg};
}

void ReleaseBlock(FarPtr block) {
  if (g_block_count == 0 || g_block_starts[g_block_count - 1] != block.seg) return;
  g_heap_top = block.seg;
  --g_block_count;
}

uint32_t FreeHeapBytes() { return (uint32_t)(g_heap_end - g_heap_top) << 4; }
