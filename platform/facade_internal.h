// facade_internal.h — what the facade's own files share: start-up of the heap
// and the file state, and recording an I/O status. Not for the core.
#pragma once
#include <stdint.h>

void StartHeap();
void StartFiles();
void RecordIoStatus(uint16_t code);
