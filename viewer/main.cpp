// main.cpp — the stub's main program: start-up in each version's order.
// Core (both targets). For now it loads the document and ends; drawing and
// the key loop follow.
#include "payload/payload.h"
#include "platform/platform.h"

void ProgramMain() {
  if constexpr (kVersion == 130) {
    SetHeapFailureHook(HeapFailureHook);
    SetInterruptVector(0x1B, BreakIgnoreHandler());
  }
  LoadPayload();
}
