// files.cpp — the program's access to its own executable file, with the
// pending I/O status that callers take with TakeIoStatus. An operation on a
// file that is not open does nothing and records 103. Facade.
#include "platform/facade_internal.h"
#include "platform/platform.h"

uint8_t FileOpenMode;

namespace {

constexpr uint16_t kNoFile = 0xFFFF;

uint16_t g_handle = kNoFile;
uint16_t g_io_status;

// True when the file is open; records 103 otherwise.
bool FileIsOpen() {
  if (g_handle != kNoFile) return true;
  RecordIoStatus(kIoFileNotOpen);
  return false;
}

// Records the DOS error, or `short_code` when fewer than n bytes moved.
void RecordTransfer(uint16_t error, uint16_t moved, uint16_t n, uint16_t short_code) {
  if (error) RecordIoStatus(error);
  else if (moved < n) RecordIoStatus(short_code);
}

// One seek of the open file to offset from `whence` (0 start, 1 here, 2
// end); false after a failure, which is recorded.
bool SeekFrom(uint8_t whence, uint32_t offset, uint32_t* pos) {
  uint16_t error = DosSeek(g_handle, whence, offset, pos);
  if (error) RecordIoStatus(error);
  return !error;
}

// One copy for reads into and writes from near buffers (a read's buffer
// is the caller's writable one).
void TransferNear(bool write, const void* buf, uint16_t n) {
  uint16_t moved = 0;
  if (n == 0 || !FileIsOpen()) return;
  uint16_t error = write ? DosWriteNear(g_handle, buf, n, &moved)
                         : DosReadNear(g_handle, const_cast<void*>(buf), n, &moved);
  RecordTransfer(error, moved, n, write ? kIoShortWrite : kIoShortRead);
}

}  // namespace

void StartFiles() {
  g_handle = kNoFile;
  g_io_status = 0;
}

void RecordIoStatus(uint16_t code) { g_io_status = code; }

uint16_t TakeIoStatus() {
  uint16_t status = g_io_status;
  g_io_status = 0;
  return status;
}

void EndOnIoError() {
  uint16_t status = TakeIoStatus();
  if (status) RunError((uint8_t)status);
}

void OpenOwnFile() {
  if (g_handle != kNoFile) CloseFile();
  uint16_t handle;
  uint16_t error = DosOpen(ProgramPath(), FileOpenMode, &handle);
  if (error) RecordIoStatus(error);
  else g_handle = handle;
}

void SeekFile(uint32_t offset) {
  uint32_t pos;
  if (FileIsOpen()) SeekFrom(0, offset, &pos);
}

void ReadBlock(FarPtr buf, uint16_t n) {
  uint16_t got = 0;
  if (n == 0 || !FileIsOpen()) return;
  uint16_t error = DosRead(g_handle, buf, n, &got);
  RecordTransfer(error, got, n, kIoShortRead);
}

void ReadNear(void* buf, uint16_t n) { TransferNear(false, buf, n); }

void WriteBlock(FarPtr buf, uint16_t n) {
  uint16_t put = 0;
  if (n == 0 || !FileIsOpen()) return;
  uint16_t error = DosWrite(g_handle, buf, n, &put);
  RecordTransfer(error, put, n, kIoShortWrite);
}

void WriteNear(const void* buf, uint16_t n) { TransferNear(true, buf, n); }

// The length by seeking to the end; the file position is put back.
uint32_t GetFileLength() {
  uint32_t here, end;
  if (!FileIsOpen() || !SeekFrom(1, 0, &here) || !SeekFrom(2, 0, &end) ||
      !SeekFrom(0, here, &here))
    return 0;
  return end;
}

void CloseFile() {
  if (!FileIsOpen()) return;
  uint16_t error = DosClose(g_handle);
  g_handle = kNoFile;
  if (error) RecordIoStatus(error);
}

uint16_t ReadFileAttribute(const char* path) {
  uint16_t attr;
  return DosGetAttributes(path, &attr) ? 0 : attr;
}

void WriteFileAttribute(const char* path, uint16_t attr) { DosSetAttributes(path, attr); }

uint32_t ReadFileStamp() {
  uint16_t time, date;
  if (g_handle == kNoFile || DosGetStamp(g_handle, &time, &date)) return 0;
  return ((uint32_t)date << 16) | time;
}

void WriteFileStamp(uint32_t stamp) {
  if (g_handle != kNoFile) DosSetStamp(g_handle, (uint16_t)stamp, (uint16_t)(stamp >> 16));
}
