// read_input.cpp — inputs read whole, up to a cap that holds for files,
// pipes and devices alike.
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "cli/errors.h"
#include "files/files.h"

namespace files {
namespace {

constexpr size_t kChunk = size_t{1} << 20;

// Room for the next read, growing as a vector does, but to one byte past
// the cap at most (that byte tells an input too large): an endless input
// costs one and a half times the cap, not twice and more.
size_t MakeRoom(std::vector<uint8_t>* bytes, uint64_t cap) {
  const uint64_t most = cap + 1;
  size_t chunk = static_cast<size_t>(std::min<uint64_t>(kChunk, most - bytes->size()));
  size_t need = bytes->size() + chunk;
  if (need > bytes->capacity()) {
    uint64_t twice = 2 * static_cast<uint64_t>(bytes->capacity());
    bytes->reserve(static_cast<size_t>(std::max<uint64_t>(need, twice >= cap ? most : twice)));
  }
  return chunk;
}

[[noreturn]] void TooLarge(const std::string& name, uint64_t cap) {
  throw cli::Error(name, "is larger than " + CapText(cap) +
                             ", the most a tool reads of one input");
}

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int Get() const { return fd_; }
  int Take() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

// Opens `path` for reading and examines it: a folder is refused, and so is a
// regular file larger than `cap`, before anything of it is read.
Descriptor OpenInput(const std::string& path, uint64_t cap, struct stat& st) {
  Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.Get() < 0) throw cli::Error(path, std::string("cannot open: ") + std::strerror(errno));
  if (fstat(fd.Get(), &st) != 0)
    throw cli::Error(path, std::string("cannot examine: ") + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw cli::Error(path, "is a folder, not a file");
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > cap) TooLarge(path, cap);
  return fd;
}

std::vector<uint8_t> ReadStream(std::istream& in, uint64_t cap) {
  std::vector<uint8_t> bytes;
  for (;;) {
    size_t had = bytes.size();
    size_t chunk = MakeRoom(&bytes, cap);
    bytes.resize(had + chunk);
    in.read(reinterpret_cast<char*>(bytes.data() + had), static_cast<std::streamsize>(chunk));
    bytes.resize(had + static_cast<size_t>(in.gcount()));
    if (bytes.size() > cap) TooLarge(InputName(kStandardStream), cap);
    if (in.bad()) throw cli::Error(InputName(kStandardStream), "cannot read");
    if (!in) return bytes;  // at its end
  }
}

// The one mapping guarded against being cut short (one input is mapped at a
// time; another is read into memory), and whether it was.
uintptr_t g_guarded_start = 0, g_guarded_end = 0, g_page_mask = 0;
volatile sig_atomic_t g_cut_short = 0;
struct sigaction g_before;  // SIGBUS's handling before the guard

// A read of a page past the end of a file that shrank since it was mapped.
// The rest of the mapping from that page on becomes zeros, so the read and
// every later one go on, and the reader is told afterwards (CheckWhole):
// no jump out of the reader's frames, whose destructors must run. mmap is
// a plain system call here, safe in a handler. A fault anywhere else is
// handed back to the handling before the guard.
void OnBusError(int, siginfo_t* info, void*) {
  uintptr_t at = reinterpret_cast<uintptr_t>(info->si_addr);
  if (info->si_code <= 0 || at < g_guarded_start || at >= g_guarded_end) {
    sigaction(SIGBUS, &g_before, nullptr);
    // Sent, not a fault: delivered as it would have been. A fault comes
    // again once this returns, to the old handling.
    if (info->si_code <= 0) raise(SIGBUS);
    return;
  }
  uintptr_t page = at & g_page_mask;
  void* zeros = mmap(reinterpret_cast<void*>(page), g_guarded_end - page, PROT_READ,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
  if (zeros == MAP_FAILED) sigaction(SIGBUS, &g_before, nullptr);
  g_cut_short = 1;
}

// Guards the mapping [map, map + size); false when another one is guarded.
bool Guard(void* map, size_t size) {
  if (g_guarded_start != 0) return false;
  struct sigaction on_bus {};
  on_bus.sa_sigaction = OnBusError;
  on_bus.sa_flags = SA_SIGINFO;
  sigemptyset(&on_bus.sa_mask);
  if (sigaction(SIGBUS, &on_bus, &g_before) != 0) return false;
  g_cut_short = 0;
  g_page_mask = ~(static_cast<uintptr_t>(sysconf(_SC_PAGESIZE)) - 1);
  g_guarded_start = reinterpret_cast<uintptr_t>(map);
  g_guarded_end = g_guarded_start + size;
  return true;
}

void Unguard() {
  sigaction(SIGBUS, &g_before, nullptr);
  g_guarded_start = g_guarded_end = 0;
}

}  // namespace

std::string InputName(const std::string& path) {
  return IsStream(path) ? "standard input" : path;
}

std::string CapText(uint64_t cap) {
  if (cap % (uint64_t{1} << 20) == 0) return std::to_string(cap >> 20) + " MB";
  return std::to_string(cap) + " bytes";
}

std::vector<uint8_t> ReadInput(const std::string& path, std::istream& in, uint64_t cap) {
  if (IsStream(path)) return ReadStream(in, cap);
  struct stat st;
  Descriptor fd = OpenInput(path, cap, st);
  std::vector<uint8_t> bytes;
  // A regular file is read in one go with one byte of room to see its end
  // (the room is zero-filled as it is made: a chunk for a small file costs
  // more than reading it); past its size it has grown and goes on in chunks.
  const size_t expected = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) + 1 : 0;
  bytes.reserve(expected);
  for (;;) {  // to the end, not to the size: a file may grow, a pipe has none
    size_t had = bytes.size();
    size_t chunk = had < expected ? expected - had : MakeRoom(&bytes, cap);
    bytes.resize(had + chunk);
    ssize_t n = read(fd.Get(), bytes.data() + had, chunk);
    bytes.resize(had + static_cast<size_t>(n > 0 ? n : 0));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw cli::Error(path, std::string("cannot read: ") + std::strerror(errno));
    if (bytes.size() > cap) TooLarge(path, cap);
    if (n == 0) break;
  }
  // A caller may hold many inputs (docweb a site's volumes): a small one
  // gives back the chunk of room its last read left.
  if (bytes.capacity() - bytes.size() > bytes.size()) bytes.shrink_to_fit();
  return bytes;
}

std::string ReadInputText(const std::string& path, std::istream& in, uint64_t cap) {
  std::vector<uint8_t> bytes = ReadInput(path, in, cap);
  return std::string(bytes.begin(), bytes.end());
}

MappedInput::MappedInput(const std::string& path, std::istream& in, uint64_t cap) : path_(path) {
  if (!IsStream(path)) {
    struct stat st;
    Descriptor fd = OpenInput(path, cap, st);
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      size_t size = static_cast<size_t>(st.st_size);
      void* map = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.Get(), 0);
      if (map != MAP_FAILED && Guard(map, size)) {
        map_ = map;
        size_ = size;
        fd_ = fd.Take();
        return;
      }
      if (map != MAP_FAILED) munmap(map, size);
    }
  }
  held_ = ReadInput(path, in, cap);  // no mapping: read as ever
}

MappedInput::~MappedInput() {
  if (!map_) return;
  Unguard();
  munmap(map_, size_);
  close(fd_);
}

void MappedInput::CheckWhole() const {
  if (!map_) return;
  struct stat st;
  if (fstat(fd_, &st) == 0 && static_cast<uint64_t>(st.st_size) < size_) {
    throw cli::Error(path_, "was cut short by another program while it was read (" +
                                std::to_string(size_) + " bytes when opened, " +
                                std::to_string(st.st_size) + " now)");
  }
  // Not shorter, yet a page could not be read: the disk failed it.
  if (g_cut_short) throw cli::Error(path_, "cannot read: a part of the file could not be read");
}

void MappedInput::Release(size_t offset) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t whole = offset / page * page;
  if (map_ && whole > 0) madvise(map_, whole, MADV_DONTNEED);
}

}  // namespace files
