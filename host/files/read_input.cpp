// read_input.cpp — inputs read whole, up to a cap that holds for files,
// pipes and devices alike.
#include <fcntl.h>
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

MappedInput::MappedInput(const std::string& path, std::istream& in, uint64_t cap) {
  if (!IsStream(path)) {
    struct stat st;
    Descriptor fd = OpenInput(path, cap, st);
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
      void* map =
          mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd.Get(), 0);
      if (map != MAP_FAILED) {
        map_ = map;
        size_ = static_cast<size_t>(st.st_size);
        return;
      }
    }
  }
  held_ = ReadInput(path, in, cap);  // no mapping: read as ever
}

MappedInput::~MappedInput() {
  if (map_) munmap(map_, size_);
}

void MappedInput::Release(size_t offset) {
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  size_t whole = offset / page * page;
  if (map_ && whole > 0) madvise(map_, whole, MADV_DONTNEED);
}

}  // namespace files
