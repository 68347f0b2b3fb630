// dos_calls.cpp (DOS) — the raw INT 21h services: each returns the DOS error
// code, 0 on success. Real-mode side of the platform boundary.
#include "platform/platform.h"

// In start.S: takes its arguments on the stack whatever the build's
// calling convention.
extern "C" __attribute__((regparm(0))) uint16_t DosExecRaw(const char* path, void* parameter_block);

namespace {

// INT 21h with AX, BX, CX, DX in; AX, CX, DX and the carry flag out.
struct DosResult {
  uint16_t ax, cx, dx;
  bool carry;
};

DosResult Int21(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
  bool carry;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry) : : "memory");
  return DosResult{ax, cx, dx, carry};
}

// INT 21h with DS:DX pointing into another segment (reads and writes of far
// buffers).
DosResult Int21Far(uint16_t ax, uint16_t bx, uint16_t cx, FarPtr buf) {
  bool carry;
  uint16_t dx = buf.off;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[seg], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
      : [seg] "S"(buf.seg)
      : "memory");
  return DosResult{ax, cx, dx, carry};
}

uint16_t Near(const void* p) { return (uint16_t)(uintptr_t)p; }
uint16_t DataSegment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

uint16_t ErrorOf(const DosResult& r) { return r.carry ? r.ax : 0; }

// What a transfer returns: the error, and the byte count on success.
uint16_t Transfer(const DosResult& r, uint16_t* count) {
  *count = r.carry ? 0 : r.ax;
  return ErrorOf(r);
}

}  // namespace

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
  DosResult r = Int21((uint16_t)(0x3D00 | mode), 0, 0, Near(path));
  *handle = r.carry ? 0xFFFF : r.ax;
  return ErrorOf(r);
}

uint16_t DosClose(uint16_t handle) { return ErrorOf(Int21(0x3E00, handle, 0, 0)); }

uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got) {
  return Transfer(Int21Far(0x3F00, handle, n, buf), got);
}

uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put) {
  return Transfer(Int21Far(0x4000, handle, n, buf), put);
}

uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got) {
  return Transfer(Int21(0x3F00, handle, n, Near(buf)), got);
}

uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put) {
  return Transfer(Int21(0x4000, handle, n, Near(buf)), put);
}

uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos) {
  DosResult r = Int21((uint16_t)(0x4200 | whence), handle, (uint16_t)(offset >> 16),
                      (uint16_t)offset);
  *pos = r.carry ? 0 : ((uint32_t)r.dx << 16) | r.ax;
  return ErrorOf(r);
}

uint16_t DosGetAttributes(const char* path, uint16_t* attr) {
  DosResult r = Int21(0x4300, 0, 0, Near(path));
  *attr = r.carry ? 0 : r.cx;
  return ErrorOf(r);
}

uint16_t DosSetAttributes(const char* path, uint16_t attr) {
  return ErrorOf(Int21(0x4301, 0, attr, Near(path)));
}

uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date) {
  DosResult r = Int21(0x5700, handle, 0, 0);
  *time = r.carry ? 0 : r.cx;
  *date = r.carry ? 0 : r.dx;
  return ErrorOf(r);
}

uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date) {
  return ErrorOf(Int21(0x5701, handle, time, date));
}

uint16_t DosResizeBlock(uint16_t seg, uint16_t paras) {
  bool carry;
  uint16_t ax = 0x4A00, bx = paras;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "+a"(ax), "+b"(bx), "=@ccc"(carry)
      : [seg] "d"(seg)
      : "memory");
  return carry ? ax : 0;
}

FarPtr DosGetVector(uint8_t n) {
  uint16_t ax = (uint16_t)(0x3500 | n), bx, es;
  asm volatile(
      "pushw %%es\n\t"
      "int $0x21\n\t"
      "movw %%es, %w1\n\t"
      "popw %%es"
      : "+a"(ax), "=d"(es), "=b"(bx)
      :
      : "memory");
  return FarPtr{bx, es};
}

void DosSetVector(uint8_t n, FarPtr handler) {
  uint16_t ax = (uint16_t)(0x2500 | n), dx = handler.off;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[seg], %%ds\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax), "+d"(dx)
      : [seg] "b"(handler.seg)
      : "memory");
}

void DosExit(uint8_t code) {
  asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | code)));
  __builtin_unreachable();
}

uint16_t DosProgramSegment() {
  uint16_t ax = 0x5100, bx;
  asm volatile("int $0x21" : "+a"(ax), "=b"(bx) : : "memory");
  return bx;
}

namespace {

// An FCB parsed from the tail, as COMMAND.COM would give a child.
struct Fcb {
  uint8_t bytes[37];
};

struct ExecParameters {
  uint16_t environment;  // 0: a copy of ours
  uint16_t tail_off, tail_seg;
  uint16_t fcb1_off, fcb1_seg;
  uint16_t fcb2_off, fcb2_seg;
};

// INT 21h AX=2901h: parse a file name at DS:SI into the FCB at ES:DI;
// returns where parsing stopped.
const char* ParseFcb(const char* text, Fcb* fcb) {
  uint32_t si = Near(text), di = Near(fcb);
  uint16_t ax = 0x2901;
  asm volatile("int $0x21" : "+a"(ax), "+S"(si), "+D"(di) : : "memory");
  return (const char*)(uintptr_t)si;
}

Fcb g_fcb1, g_fcb2;
ExecParameters g_exec;

}  // namespace

uint16_t DosExec(const char* path, const char* tail) {
  uint16_t ds = DataSegment();
  const char* rest = ParseFcb(tail + 1, &g_fcb1);
  ParseFcb(rest, &g_fcb2);
  g_exec = ExecParameters{0, Near(tail), ds, Near(&g_fcb1), ds, Near(&g_fcb2), ds};
  return DosExecRaw(path, &g_exec);
}
