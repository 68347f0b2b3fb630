// dos_files.cpp — the DOS handle services of the simulated PC: open, read,
// write, seek, close and the date/time stamp of an open file (INT 21h 3Dh to
// 42h, 5700h, 5701h) on the files of drive C:, which are the host folder's
// own files, so what the program writes can be read back. Handles 1 and 2
// write to the captured console. Host side of the platform boundary.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "pc.h"

namespace sim {

namespace {

constexpr uint16_t kErrorInvalidFunction = 1;
constexpr uint16_t kErrorTooManyFiles = 4;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kErrorInvalidHandle = 6;
constexpr uint16_t kErrorInvalidAccess = 12;
constexpr uint16_t kErrorReadFault = 30;
constexpr uint16_t kErrorWriteFault = 29;
constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kAccessReadWrite = 2;

bool IsDevice(uint16_t handle) { return handle < kFirstFileHandle; }
bool IsConsoleOutput(uint16_t handle) { return handle == 1 || handle == 2; }

OpenFile* FileOf(uint16_t handle) {
  if (IsDevice(handle) || handle >= kHandles) return nullptr;
  OpenFile& f = pc.files.handles[handle];
  return f.open ? &f : nullptr;
}

uint64_t SizeOf(const OpenFile& f) {
  struct stat st;
  return fstat(f.fd, &st) == 0 ? (uint64_t)st.st_size : 0;
}

// At close DOS writes the directory entry: a written file gets the current
// stamp unless the program set one after its last write.
uint16_t CommitStamp(OpenFile& f, bool may_prompt) {
  if (f.written && !f.stamp_set) f.stamp = pc.files.now;
  if (!f.written && !f.stamp_set) return 0;
  if (FileWriteProtected(f.key)) return may_prompt ? WriteProtectFailure() : kWriteProtectError;
  MetaOf(f.key).stamp = f.stamp;
  return 0;
}

uint16_t ReadFile(uint16_t handle, uint8_t* buf, uint16_t n, uint16_t* got) {
  *got = 0;
  if (IsDevice(handle)) return 0;  // standard input is at its end
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  if (f->access == kAccessWrite) return kErrorAccessDenied;
  if (uint16_t e = InjectedFailure(f->key, FileOp::kRead)) return e;
  ssize_t k = pread(f->fd, buf, n, f->pos);
  if (k < 0) return kErrorReadFault;
  f->pos += (uint32_t)k;
  *got = (uint16_t)k;
  return 0;
}

// How many of n bytes at the file's position fit on the disk.
uint16_t BytesThatFit(const OpenFile& f, uint16_t n) {
  uint64_t size = SizeOf(f), end = (uint64_t)f.pos + n;
  if (end <= size || end - size <= pc.files.disk_free) return n;
  uint64_t room_end = size + pc.files.disk_free;
  return room_end > f.pos ? (uint16_t)(room_end - f.pos) : 0;
}

// A write of 0 bytes sets the file's length to the position, as DOS does.
uint16_t WriteFile(uint16_t handle, const uint8_t* buf, uint16_t n, uint16_t* put) {
  *put = 0;
  if (IsConsoleOutput(handle)) pc.files.console.append((const char*)buf, n);
  if (IsDevice(handle)) {
    *put = n;
    return 0;
  }
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  if (f->access == kAccessRead) return kErrorAccessDenied;
  if (uint16_t e = InjectedFailure(f->key, FileOp::kWrite)) return e;
  if (FileWriteProtected(f->key)) return WriteProtectFailure();
  uint64_t size = SizeOf(*f);
  uint16_t fit = BytesThatFit(*f, n);
  if (n == 0 ? ftruncate(f->fd, f->pos) != 0 : pwrite(f->fd, buf, fit, f->pos) != (ssize_t)fit)
    return kErrorWriteFault;
  uint64_t new_size = SizeOf(*f);
  if (new_size > size) pc.files.disk_free -= std::min(pc.files.disk_free, new_size - size);
  f->pos += fit;
  f->written = true;
  f->stamp_set = false;
  *put = fit;
  return 0;
}

uint8_t AccessFlags(uint8_t access) {
  return access == kAccessRead ? O_RDONLY : access == kAccessWrite ? O_WRONLY : O_RDWR;
}

}  // namespace

int CloseAllFiles() {
  int count = 0;
  for (OpenFile& f : pc.files.handles) {
    if (!f.open) continue;
    ++count;
    CommitStamp(f, false);
    close(f.fd);
    f = OpenFile{};
  }
  return count;
}

int OpenFileCount() {
  return (int)std::count_if(std::begin(pc.files.handles), std::end(pc.files.handles),
                            [](const OpenFile& f) { return f.open; });
}

const std::string& ConsoleText() { return pc.files.console; }

}  // namespace sim

using namespace sim;

// Access modes 0 read, 1 write, 2 read/write; the sharing bits are ignored.
uint16_t DosOpen(const char* path, uint8_t mode, uint16_t* handle) {
  CountCall();
  *handle = 0xFFFF;
  uint8_t access = mode & 7;
  if (access > kAccessReadWrite) return kErrorInvalidAccess;
  ResolvedPath r = ResolveDosPath(path);
  if (uint16_t e = InjectedFailure(r.key, FileOp::kOpen)) return e;
  if (r.error) return r.error;
  if (r.is_directory) return kErrorAccessDenied;
  if (access != kAccessRead && (MetaOf(r.key).attr & kAttrReadOnly)) return kErrorAccessDenied;
  int slot = kFirstFileHandle;
  while (slot < kHandles && pc.files.handles[slot].open) ++slot;
  if (slot == kHandles) return kErrorTooManyFiles;
  int fd = open(r.host.c_str(), AccessFlags(access));
  if (fd < 0) return kErrorAccessDenied;
  pc.files.handles[slot] = OpenFile{true, fd, r.key, access, 0, MetaOf(r.key).stamp, false, false};
  *handle = (uint16_t)slot;
  return 0;
}

uint16_t DosClose(uint16_t handle) {
  CountCall();
  if (IsDevice(handle)) return 0;
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  uint16_t error = InjectedFailure(f->key, FileOp::kClose);
  if (!error) error = CommitStamp(*f, true);
  close(f->fd);
  *f = OpenFile{};
  return error;
}

uint16_t DosRead(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* got) {
  CountCall();
  std::vector<uint8_t> bytes(n);
  uint16_t error = ReadFile(handle, bytes.data(), n, got);
  WriteLinear(Linear(buf), bytes.data(), *got);
  return error;
}

uint16_t DosWrite(uint16_t handle, FarPtr buf, uint16_t n, uint16_t* put) {
  CountCall();
  std::vector<uint8_t> bytes(n);
  ReadLinear(bytes.data(), Linear(buf), n);
  return WriteFile(handle, bytes.data(), n, put);
}

uint16_t DosReadNear(uint16_t handle, void* buf, uint16_t n, uint16_t* got) {
  CountCall();
  return ReadFile(handle, (uint8_t*)buf, n, got);
}

uint16_t DosWriteNear(uint16_t handle, const void* buf, uint16_t n, uint16_t* put) {
  CountCall();
  return WriteFile(handle, (const uint8_t*)buf, n, put);
}

// Whence 0 from the start, 1 from the position, 2 from the end; the offset is
// a signed 32-bit distance and the position wraps as DOS's does.
uint16_t DosSeek(uint16_t handle, uint8_t whence, uint32_t offset, uint32_t* pos) {
  CountCall();
  *pos = 0;
  if (IsDevice(handle)) return 0;
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  if (whence > 2) return kErrorInvalidFunction;
  if (uint16_t e = InjectedFailure(f->key, FileOp::kSeek)) return e;
  uint32_t base = whence == 0 ? 0 : whence == 1 ? f->pos : (uint32_t)SizeOf(*f);
  f->pos = base + offset;
  *pos = f->pos;
  return 0;
}

uint16_t DosGetStamp(uint16_t handle, uint16_t* time, uint16_t* date) {
  CountCall();
  *time = *date = 0;
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  *time = f->stamp.time;
  *date = f->stamp.date;
  return 0;
}

uint16_t DosSetStamp(uint16_t handle, uint16_t time, uint16_t date) {
  CountCall();
  OpenFile* f = FileOf(handle);
  if (!f) return kErrorInvalidHandle;
  f->stamp = FileStamp{time, date};
  f->stamp_set = true;
  return 0;
}
