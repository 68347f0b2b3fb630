// write_output.cpp — outputs replaced atomically, standard output checked,
// and the folders outputs go into.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/errors.h"
#include "files/files.h"

namespace files {
namespace {

std::string Why() { return std::strerror(errno); }

// The folder a path lies in, and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  // "NOTES.EXE" gives {".", "NOTES.EXE"}, "/NOTES.EXE" gives {"/", "NOTES.EXE"} and
  // "a/b/NOTES.EXE" gives {"a/b", "NOTES.EXE"}. A path ending in a slash gives an empty last
  // component.
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  // One write may take only part of the data, so each round goes on from what is done; an
  // interrupted call is made again.
  while (done < size) {
    ssize_t n = write(fd, data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a failure here loses nothing already renamed.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

bool IsFolder(const std::string& path) {
  struct stat st;
  // stat follows links, so a link to a folder counts as one.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

// Renaming over a device or a folder would replace it, and writing through
// a link would change the file it points to: only a plain file, or nothing,
// may stand at the path.
void CheckWritable(const std::string& path) {
  std::string folder = SplitPath(path).first;
  if (path.empty() || path.back() == '/') throw cli::Error(path, "names a folder, not a file");
  if (!IsFolder(folder)) throw cli::Error(path, "cannot write: " + folder + " is no folder");
  struct stat st;
  // lstat looks at the link itself: stat would report the file behind it, and a link to nothing
  // would pass for a free path.
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return;
    throw cli::Error(path, "cannot examine: " + Why());
  }
  if (S_ISDIR(st.st_mode)) throw cli::Error(path, "is a folder, not a file");
  if (!S_ISREG(st.st_mode))
    throw cli::Error(path, std::string(S_ISLNK(st.st_mode) ? "is a link" : "is a device") +
                               ", not a regular file; refusing to write through it");
}

void ReplaceFile(const std::string& path, const void* data, size_t size, Mode mode) {
  CheckWritable(path);
  auto [folder, base] = SplitPath(path);
  // In the target's own folder, so that the rename stays within one file system, where it is
  // atomic. For a/NOTES.EXE the pattern is a/.NOTES.EXE.XXXXXX.
  std::string temp = folder + "/." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) throw cli::Error(path, "cannot create a temporary file in " + folder + ": " + Why());
  // mkstemp makes the file readable by its owner alone; fchmod then sets the exact mode, which the
  // umask does not touch. The flush comes before the rename, or a crash could leave the new name
  // on contents that never reached the disk.
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) &&
            fchmod(fd, static_cast<mode_t>(mode)) == 0 && fsync(fd) == 0;
  std::string why = ok ? "" : Why();
  // close may be the first to tell of a failed write. It runs in either case, but an earlier error
  // keeps its own message.
  if (close(fd) != 0 && ok) ok = false, why = Why();
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    throw cli::Error(path, "cannot replace: " + Why());
  }
  if (!ok) {
    unlink(temp.c_str());
    throw cli::Error(path, "cannot write: " + why);
  }
  SyncFolder(folder);
}

void ReplaceFile(const std::string& path, const std::vector<uint8_t>& bytes, Mode mode) {
  ReplaceFile(path, bytes.data(), bytes.size(), mode);
}

void ReplaceFile(const std::string& path, const std::string& text, Mode mode) {
  ReplaceFile(path, text.data(), text.size(), mode);
}

void WriteStandardOutput(std::ostream& out, const void* data, size_t size) {
  // A stream need not set errno when it fails; cleared here, an old value is not given as the
  // reason.
  errno = 0;
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  // Flushed before the test, since a write into the buffer can succeed and fail only on its way
  // out.
  out.flush();
  if (!out)
    throw cli::Error("", std::string("cannot write to standard output") +
                             (errno ? std::string(": ") + Why() : std::string()));
}

void WriteOutput(const std::string& path, const void* data, size_t size, Mode mode,
                 std::ostream& out) {
  // The mode has no meaning for a stream and is dropped.
  if (IsStream(path)) return WriteStandardOutput(out, data, size);
  ReplaceFile(path, data, size, mode);
}

void WriteOutput(const std::string& path, const std::vector<uint8_t>& bytes, Mode mode,
                 std::ostream& out) {
  WriteOutput(path, bytes.data(), bytes.size(), mode, out);
}

void WriteOutput(const std::string& path, const std::string& text, Mode mode, std::ostream& out) {
  WriteOutput(path, text.data(), text.size(), mode, out);
}

void MakeFolder(const std::string& folder) {
  // Trailing slashes go first: from "shots/" SplitPath would take "shots" itself as the parent. A
  // lone "/" stays.
  std::string dir = folder;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  struct stat st;
  if (lstat(dir.c_str(), &st) == 0) {
    // A link to a folder is accepted here, while CheckWritable refuses a link in place of an
    // output file.
    if (S_ISDIR(st.st_mode) || (S_ISLNK(st.st_mode) && IsFolder(dir))) return;
    throw cli::Error(folder, "exists and is not a folder");
  }
  std::string parent = SplitPath(dir).first;
  if (!IsFolder(parent)) throw cli::Error(folder, "its folder " + parent + " does not exist");
  // Another program may make the folder between lstat and mkdir; that is as good as having made
  // it.
  if (mkdir(dir.c_str(), 0755) != 0 && !(errno == EEXIST && IsFolder(dir)))
    throw cli::Error(folder, "cannot make the folder: " + Why());
}

void MakeFolderOf(const std::string& path) {
  if (IsStream(path)) return;
  std::string folder = SplitPath(path).first;
  if (folder != "." && folder != "/") MakeFolder(folder);
}

std::string StemOf(const std::string& path, const std::string& fallback) {
  if (IsStream(path)) return fallback;
  std::string base = SplitPath(path).second;
  size_t dot = base.rfind('.');
  // Only the last extension goes, so "a.tar.gz" gives "a.tar"; a leading dot starts no extension,
  // so ".notes" stays whole.
  if (dot != std::string::npos && dot > 0) base = base.substr(0, dot);
  return base.empty() ? fallback : base;
}

// Descriptors a batch keeps open for its flush, far below the usual limit
// of 1024: a batch of more files opens the rest again to flush them.
constexpr size_t kOpenAtMost = 256;

FileBatch::~FileBatch() {
  // What pending_ still holds has not been renamed; after a successful Commit it is empty and
  // nothing is removed.
  for (const Pending& p : pending_) {
    if (p.fd >= 0) close(p.fd);
    unlink(p.temp.c_str());
  }
}

void FileBatch::Add(const std::string& path, const void* data, size_t size, Mode mode) {
  CheckWritable(path);
  auto [folder, base] = SplitPath(path);
  std::string temp = folder + "/." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) throw cli::Error(path, "cannot create a temporary file in " + folder + ": " + Why());
  // Listed before anything is written, so that the destructor removes the temporary file if a step
  // below throws. The descriptor stays -1 until it is kept, as this function closes it otherwise.
  pending_.push_back(Pending{path, temp, folder, -1});
  // Its way to the disk starts now; Commit waits for it, for all at once.
  bool ok = WriteAll(fd, static_cast<const uint8_t*>(data), size) &&
            fchmod(fd, static_cast<mode_t>(mode)) == 0 &&
            sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE) == 0;
  std::string why = ok ? "" : Why();
  // A file past the limit, or one that failed, goes on to the close below.
  if (ok && open_ < kOpenAtMost) {
    pending_.back().fd = fd;
    ++open_;
    return;
  }
  if (close(fd) != 0 && ok) ok = false, why = Why();
  if (!ok) throw cli::Error(path, "cannot write: " + why);
}

void FileBatch::Commit() {
  std::vector<std::string> folders;
  for (Pending& p : pending_) {
    // fsync works on the file, not on what one descriptor wrote, so a file opened again, even
    // read-only, is flushed just as well.
    int fd = p.fd >= 0 ? p.fd : open(p.temp.c_str(), O_RDONLY | O_CLOEXEC);
    bool synced = fd >= 0 && fsync(fd) == 0;
    std::string why = synced ? "" : Why();
    if (fd >= 0 && close(fd) != 0 && synced) synced = false, why = Why();
    // Set before the throw, or the destructor would close the descriptor a second time.
    p.fd = -1;
    if (!synced) throw cli::Error(p.path, "cannot write: " + why);
    if (std::find(folders.begin(), folders.end(), p.folder) == folders.end())
      folders.push_back(p.folder);
  }
  open_ = 0;
  // Reached only when every file is flushed; the renames follow the order of Add.
  for (size_t k = 0; k < pending_.size(); ++k) {
    if (rename(pending_[k].temp.c_str(), pending_[k].path.c_str()) == 0) continue;
    std::string why = Why();
    // The first k files have been renamed and their temporary names are gone. If the third of five
    // fails, k is 2: two entries are dropped, pending_[0] is the failed one, and the destructor
    // removes the three temporary files left.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(k));
    throw cli::Error(pending_[0].path, "cannot replace: " + why);
  }
  pending_.clear();
  for (const std::string& folder : folders) SyncFolder(folder);
}

}  // namespace files
