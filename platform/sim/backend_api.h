// backend_api.h — the [backend] half of platform.h as the simulated PC
// implements it. Host side, internal to platform/sim.
//
// The sim is built once for both stub versions, so it cannot include
// platform.h (whose version header needs VIEWER_VERSION). These declarations
// repeat platform.h's exactly; a changed signature there fails the link, and
// a changed Regs fails the layout test (sim::SimRegsLayout).
#pragma once
#include <stdint.h>

#include "platform/far.h"

struct Regs {
  uint16_t ax, bx, cx, dx, si, di, es;
  bool carry;
  bool zero;
};
void CallInterrupt(uint8_t vector, Regs& r);

void SetVideoMode(uint8_t mode);
uint8_t GetVideoMode();
void SetPaletteRegister(uint8_t reg, uint8_t value);
uint16_t QueryEgaInfo();
uint8_t QueryVideoState();
uint16_t QueryDisplayCombination();
uint8_t CallVideoExtension(uint16_t ax_in);
uint16_t WaitForKey();
bool IsKeyWaiting();
uint32_t ReadTickCount();

uint8_t InByte(uint16_t port);
void OutByte(uint16_t port, uint8_t v);
void OutWord(uint16_t port, uint16_t v);

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle);
uint16_t DosClose(uint16_t handle);
uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got);
uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put);
uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got);
uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put);
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos);
uint16_t DosGetAttributes(const char* path, uint16_t* attr);
uint16_t DosSetAttributes(const char* path, uint16_t attr);
uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date);
uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date);
uint16_t DosResizeBlock(uint16_t seg, uint16_t paras);
uint16_t DosLargestFreeBlock();
uint16_t DosExec(const char* path, const char* tail);
FarPtr DosGetVector(uint8_t n);
void DosSetVector(uint8_t n, FarPtr handler);
[[noreturn]] void DosExit(uint8_t code);
uint16_t DosProgramSegment();

uint16_t ProgramSegment();
uint16_t HeapStartSegment();
FarPtr CriticalErrorHandler();
FarPtr BreakIgnoreHandler();
FarPtr DivideErrorHandler();

uint32_t PayloadFileOffset();
uint32_t SyncSettingFileOffset();
uint32_t ColourSettingFileOffset();
