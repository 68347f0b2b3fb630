// files.h — how the host tools read and write files: every input read whole
// with a cap, "-" as standard input; every output replaced atomically (a
// temporary file beside it, renamed over it), "-" as standard output, with
// a failed write told; folders made for the outputs that name them. Errors
// are cli::Error naming the path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <iostream>
#include <string>
#include <vector>

namespace files {

// "-" as an input or an output: standard input or standard output.
constexpr const char* kStandardStream = "-";
inline bool IsStream(const std::string& path) { return path == kStandardStream; }
// What messages call a path: "standard input" for "-".
std::string InputName(const std::string& path);

// No input a tool reads is larger (the largest texts converted are a few
// megabytes); more is refused before it fills the memory.
constexpr uint64_t kInputCap = uint64_t{256} << 20;
std::string CapText(uint64_t cap);  // "256 MB"

// The whole of `path`, or of `in` for "-". Refuses a folder, and anything
// larger than `cap` (a pipe or a device too: it is read up to the cap).
std::vector<uint8_t> ReadInput(const std::string& path, std::istream& in = std::cin,
                               uint64_t cap = kInputCap);
std::string ReadInputText(const std::string& path, std::istream& in = std::cin,
                          uint64_t cap = kInputCap);

// An input read as ReadInput reads it, but a regular file through a mapping
// of it: a reader that goes through a large input front to back gives back
// what it is done with (Release), so the bytes need never be held whole.
// Standard input, a pipe or a device are read whole into memory.
// A file that another program cuts short while it is mapped does not end
// the process (a page past the file's new end would raise SIGBUS): what lay
// past the new end reads as zeros, and CheckWhole tells it.
class MappedInput {
 public:
  explicit MappedInput(const std::string& path, std::istream& in = std::cin,
                       uint64_t cap = kInputCap);
  ~MappedInput();
  MappedInput(const MappedInput&) = delete;
  MappedInput& operator=(const MappedInput&) = delete;
  const uint8_t* Data() const { return map_ ? static_cast<const uint8_t*>(map_) : held_.data(); }
  size_t Size() const { return map_ ? size_ : held_.size(); }
  // Gives back the memory of the bytes before `offset`; they read the same
  // afterwards (the file's pages come back when read again).
  void Release(size_t offset);
  // Throws cli::Error when the file was cut short since it was opened: the
  // bytes read were not the file's.
  void CheckWhole() const;

 private:
  std::string path_;
  int fd_ = -1;  // kept open to tell a file cut short within its last page
  void* map_ = nullptr;
  size_t size_ = 0;
  std::vector<uint8_t> held_;
};

// The permissions a replaced file gets, whatever it had.
enum class Mode : unsigned {
  kData = 0644,        // texts, pictures, pages
  kExecutable = 0755,  // document executables
};

// Whether ReplaceFile could write `path`: its folder exists, and nothing or
// a plain file stands there (a link, a device or a folder is refused, never
// written through or replaced). Throws cli::Error saying why not.
void CheckWritable(const std::string& path);

// Writes `path` whole or not at all: a temporary file beside it, flushed to
// disk, given `mode`, then renamed over it. On failure the old file is as it
// was and no temporary file is left. Throws cli::Error.
void ReplaceFile(const std::string& path, const void* data, size_t size, Mode mode);
void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, Mode mode);
void ReplaceFile(const std::string& path, const std::string& text, Mode mode);

// Several outputs replaced together (the volumes of one text): each one
// written to a temporary file beside it as it is made (its way to the disk
// started at once), all flushed and renamed only when every one is written,
// so that a failure anywhere leaves every old file as it was and no
// temporary file behind; each folder is flushed once after the renames.
// Throws cli::Error.
class FileBatch {
 public:
  FileBatch() = default;
  ~FileBatch();  // an uncommitted batch takes its temporary files back
  FileBatch(const FileBatch&) = delete;
  FileBatch& operator=(const FileBatch&) = delete;
  void Add(const std::string& path, const void* data, size_t size, Mode mode);
  void Commit();

 private:
  struct Pending {
    std::string path, temp, folder;
    int fd;  // still open for Commit's flush, or -1: opened again then
  };
  std::vector<Pending> pending_;
  size_t open_ = 0;  // of pending_'s descriptors
};

// Writes and flushes `out`; a failed write (a full disk, a closed pipe)
// throws cli::Error.
void WriteStandardOutput(std::ostream& out, const void* data, size_t size);

// ReplaceFile, or WriteStandardOutput to `out` for "-".
void WriteOutput(const std::string& path, const void* data, size_t size, Mode mode,
                 std::ostream& out = std::cout);
void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, Mode mode,
                 std::ostream& out = std::cout);
void WriteOutput(const std::string& path, const std::string& text, Mode mode,
                 std::ostream& out = std::cout);

// -o FOLDER or FOLDER/ for a tool that writes several files into it: there
// already, or made now inside a folder that exists. Throws cli::Error for
// anything else standing there or a missing parent.
void MakeFolder(const std::string& folder);
// The folder of an output file (`shots` for shots/NOTES.PNG), made the same
// way when missing: for tools that write several files named after it.
void MakeFolderOf(const std::string& path);
// -o NAME ending in "/": a folder; the file inside it is `file_name`.
inline bool NamesFolder(const std::string& path) {
  return !path.empty() && path.back() == '/';
}

// Makes standard input read `bytes` from their start (a program this one
// runs by exec reads them again). Throws cli::Error.
void StandardInputFrom(const std::vector<uint8_t>& bytes);

// `bytes` as the file `name` in a private temporary folder, for code that
// needs a path (a document from standard input run on the simulated PC);
// the folder goes when the copy does.
class TemporaryCopy {
 public:
  TemporaryCopy(const std::vector<uint8_t>& bytes, const std::string& name);
  ~TemporaryCopy();
  TemporaryCopy(const TemporaryCopy&) = delete;
  TemporaryCopy& operator=(const TemporaryCopy&) = delete;
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
};

// The last component of a path without its extension ("NOTES" for
// a/NOTES.EXE); `fallback` for "-" or an empty one.
std::string StemOf(const std::string& path, const std::string& fallback);

}  // namespace files
