// dos_calls.cpp (DOS) — the raw INT 21h services: each returns the DOS error
// code, 0 on success. Real-mode side of the platform boundary.
#include "platform/platform.h"

// In start.S: takes its arguments on the stack whatever the build's
// calling convention.
extern "C" __attribute__((regparm(0))) uint16_t DosExecRaw(const char* path, void* parameter_block);

namespace {

// Each service is one INT 21h with only the registers it reads and
// returns. The function number is loaded inside the asm as 16 bits (AH
// alone where AL is not read): passed in, a constant would take a 32-bit
// move. A set carry flag means failure, with the DOS error code in AX.

uint16_t Near(const void* p) { return (uint16_t)(uintptr_t)p; }
uint16_t DataSegment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// The error code of a call: AX when the carry flag is set, which DOS never
// sets with a code of 0 (callers test the code alone).
uint16_t ErrorOf(bool carry, uint16_t ax) {
  if (carry && ax == 0) __builtin_unreachable();
  return carry ? ax : 0;
}

// What a call returns: the error, and on success `value` in *out (else
// `none`).
uint16_t Result(bool carry, uint16_t ax, uint16_t value, uint16_t* out, uint16_t none = 0) {
  *out = carry ? none : value;
  return ErrorOf(carry, ax);
}

// A read or write of CX bytes at DS:DX through handle BX, DS given.
template <uint8_t kFunction>
uint16_t TransferFar(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* moved) {
  uint16_t ax;
  bool carry;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[seg], %%ds\n\t"
      "movb %[fn], %%ah\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "=a"(ax), "=@ccc"(carry)
      : [fn] "i"(kFunction), "b"(handle), "c"(n), "d"(buf.off), [seg] "S"(buf.seg)
      : "memory");
  return Result(carry, ax, ax, moved);
}

template <uint8_t kFunction>
uint16_t TransferNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* moved) {
  uint16_t ax;
  bool carry;
  asm volatile("movb %[fn], %%ah\n\tint $0x21"
               : "=a"(ax), "=@ccc"(carry)
               : [fn] "i"(kFunction), "b"(handle), "c"(n), "d"(Near(buf))
               : "memory");
  return Result(carry, ax, ax, moved);
}

}  // namespace

uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
  uint16_t ax = mode;
  bool carry;
  asm volatile("movb $0x3D, %%ah\n\tint $0x21"
               : "+a"(ax), "=@ccc"(carry)
               : "d"(Near(path))
               : "memory");
  return Result(carry, ax, ax, handle, 0xFFFF);
}

uint16_t DosClose(uint16_t handle) {
  uint16_t ax;
  bool carry;
  asm volatile("movb $0x3E, %%ah\n\tint $0x21" : "=a"(ax), "=@ccc"(carry) : "b"(handle) : "memory");
  return ErrorOf(carry, ax);
}

uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got) {
  return TransferFar<0x3F>(handle, buf, n, got);
}

uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put) {
  return TransferFar<0x40>(handle, buf, n, put);
}

uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got) {
  return TransferNear<0x3F>(handle, buf, n, got);
}

uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put) {
  return TransferNear<0x40>(handle, buf, n, put);
}

// The offset goes to CX:DX and the new position comes back in DX:AX, each
// split or joined by the stack.
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos) {
  uint32_t eax = whence;
  bool carry;
  asm volatile(
      "pushl %%edx\n\t"
      "popw %%dx\n\t"
      "popw %%cx\n\t"
      "movb $0x42, %%ah\n\t"
      "int $0x21\n\t"
      "pushw %%dx\n\t"
      "pushw %%ax\n\t"
      "popl %%eax"
      : "+a"(eax), "+d"(offset), "=@ccc"(carry)
      : "b"(handle)
      : "ecx", "memory");
  *pos = carry ? 0 : eax;
  return ErrorOf(carry, (uint16_t)eax);
}

uint16_t DosGetAttributes(const char* path, uint16_t* attr) {
  uint16_t ax, cx;
  bool carry;
  asm volatile("movw $0x4300, %%ax\n\tint $0x21"
               : "=a"(ax), "=c"(cx), "=@ccc"(carry)
               : "d"(Near(path))
               : "memory");
  return Result(carry, ax, cx, attr);
}

uint16_t DosSetAttributes(const char* path, uint16_t attr) {
  uint16_t ax;
  bool carry;
  asm volatile("movw $0x4301, %%ax\n\tint $0x21"
               : "=a"(ax), "=@ccc"(carry)
               : "c"(attr), "d"(Near(path))
               : "memory");
  return ErrorOf(carry, ax);
}

uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date) {
  uint16_t ax, cx, dx;
  bool carry;
  asm volatile("movw $0x5700, %%ax\n\tint $0x21"
               : "=a"(ax), "=c"(cx), "=d"(dx), "=@ccc"(carry)
               : "b"(handle)
               : "memory");
  *date = carry ? 0 : dx;
  return Result(carry, ax, cx, time);
}

uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date) {
  uint16_t ax;
  bool carry;
  asm volatile("movw $0x5701, %%ax\n\tint $0x21"
               : "=a"(ax), "=@ccc"(carry)
               : "b"(handle), "c"(time), "d"(date)
               : "memory");
  return ErrorOf(carry, ax);
}

// Asking for 65535 paragraphs always fails, and DOS then says in BX how
// many the largest free block holds.
uint16_t DosLargestFreeBlock() {
  uint16_t bx = 0xFFFF;
  asm volatile("movb $0x48, %%ah\n\tint $0x21" : "+b"(bx) : : "ax", "cc", "memory");
  return bx;
}

uint16_t DosResizeBlock(uint16_t seg, uint16_t paras) {
  bool carry;
  uint16_t ax;
  asm volatile(
      "pushw %%es\n\t"
      "movw %w[seg], %%es\n\t"
      "movb $0x4A, %%ah\n\t"
      "int $0x21\n\t"
      "popw %%es"
      : "=a"(ax), "+b"(paras), "=@ccc"(carry)
      : [seg] "d"(seg)
      : "memory");
  return ErrorOf(carry, ax);
}

FarPtr DosGetVector(uint8_t n) {
  uint16_t ax = n, bx, es;
  asm volatile(
      "pushw %%es\n\t"
      "movb $0x35, %%ah\n\t"
      "int $0x21\n\t"
      "movw %%es, %w1\n\t"
      "popw %%es"
      : "+a"(ax), "=d"(es), "=b"(bx)
      :
      : "memory");
  return FarPtr{bx, es};
}

void DosSetVector(uint8_t n, FarPtr handler) {
  uint16_t ax = n;
  asm volatile(
      "pushw %%ds\n\t"
      "movw %w[seg], %%ds\n\t"
      "movb $0x25, %%ah\n\t"
      "int $0x21\n\t"
      "popw %%ds"
      : "+a"(ax)
      : "d"(handler.off), [seg] "b"(handler.seg)
      : "memory");
}

void DosExit(uint8_t code) {
  asm volatile("int $0x21" : : "a"((uint16_t)(0x4C00 | code)));
  __builtin_unreachable();
}

uint16_t DosProgramSegment() {
  uint16_t bx;
  asm volatile("movb $0x51, %%ah\n\tint $0x21" : "=b"(bx) : : "eax", "memory");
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
  uint16_t si = Near(text), di = Near(fcb);
  asm volatile("movw $0x2901, %%ax\n\tint $0x21" : "+S"(si), "+D"(di) : : "eax", "memory");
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
