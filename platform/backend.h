// backend.h — the primitives each backend implements: platform/dos in real
// mode, platform/sim on the simulated PC (host). Platform boundary, the same
// for both stub versions: nothing here depends on the version, so the
// simulated PC, built once for both, includes it as the core does.
#pragma once
#include <stdint.h>

#include "platform/far.h"

// Video BIOS (INT 10h), keyboard (INT 16h) and clock (INT 1Ah) services.
void SetVideoMode(uint8_t mode);
uint8_t GetVideoMode();
void SetPaletteRegister(uint8_t reg, uint8_t value);
uint16_t QueryEgaInfo();                     // BX after AH=12h BL=10h: BL still 10h means no EGA
uint8_t QueryVideoState();                   // AL after AX=1B00h: 1Bh means VGA
uint16_t QueryDisplayCombination();          // BX after AX=1A00h when AL came back 1Ah, else 0
uint8_t CallVideoExtension(uint16_t ax_in);  // AH after the call (91h: only AH is set)
uint16_t WaitForKey();
bool IsKeyWaiting();
uint32_t ReadTickCount();

uint8_t InByte(uint16_t port);
void OutByte(uint16_t port, uint8_t v);
void OutWord(uint16_t port, uint16_t v);  // low byte to port, high to port+1

// Raw DOS services. Each returns the DOS error code, 0 on success.
uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle);         // 3Dh
uint16_t DosClose(uint16_t handle);                                         // 3Eh
uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got);   // 3Fh
uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put);  // 40h
uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got);
uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put);
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos);  // 42h
uint16_t DosGetAttributes(const char* path, uint16_t* attr);                        // 4300h
uint16_t DosSetAttributes(const char* path, uint16_t attr);                         // 4301h
uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date);              // 5700h
uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date);                // 5701h
uint16_t DosResizeBlock(uint16_t seg, uint16_t paras);                              // 4Ah
uint16_t DosLargestFreeBlock();  // 48h for FFFFh paragraphs: the largest free block, in paragraphs
uint16_t DosExec(const char* path, const char* tail);  // 4B00h; tail: count, text, CR
FarPtr DosGetVector(uint8_t n);                        // 35h
void DosSetVector(uint8_t n, FarPtr handler);          // 25h
[[noreturn]] void DosExit(uint8_t code);               // 4Ch
uint16_t DosProgramSegment();                          // 51h

// What the start-up code of the backend knows about the program's memory.
uint16_t ProgramSegment();    // prefix segment, kept since start-up
uint16_t HeapStartSegment();  // first paragraph above code, data and stack
// Handlers of the run-time support, installed at start-up and by 1.30's main.
FarPtr CriticalErrorHandler();  // INT 24h: fail the call, never prompt
FarPtr BreakIgnoreHandler();    // an IRET: INT 23h and 1.30's INT 1Bh
FarPtr DivideErrorHandler();    // INT 00h: run-time error 200

// Facts of the executable image, computed by the link from where things lie.
uint32_t PayloadFileOffset();        // file size as the MZ header states it
uint32_t SyncSettingFileOffset();    // value byte of Hercules register 2 (1.30 saves it)
uint32_t ColourSettingFileOffset();  // BackgroundColour, then TextColour (1.30 saves them)
