// atomic_file.cpp — writes a file so that no reader ever sees it half
// written: a temporary file beside it, flushed to disk, then renamed over it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "payload_writer/payload_writer.h"

namespace payload {
namespace {

constexpr mode_t kExecutableMode = 0755;

std::string Describe(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// The folder a path lies in, and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable; a failure here loses nothing already renamed.
void SyncFolder(const std::string& folder) {
  int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

// Renaming over a device or a folder would replace it; only a plain file, or
// nothing, may stand at the path.
bool CheckWritable(const std::string& path, std::string* error) {
  struct stat st;
  std::string folder = SplitPath(path).first;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    *error = "cannot write " + path + ": " + folder + " is no folder";
    return false;
  }
  if (lstat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return true;
    *error = Describe("cannot examine", path);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *error = path + " exists and is not a regular file";
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes,
                         std::string* error) {
  if (!CheckWritable(path, error)) return false;
  auto [folder, base] = SplitPath(path);
  std::string temp = folder + "/." + base + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) {
    *error = Describe("cannot create a temporary file in", folder);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && fchmod(fd, kExecutableMode) == 0 && fsync(fd) == 0;
  if (!ok) *error = Describe("cannot write", path);
  if (close(fd) != 0 && ok) {
    ok = false;
    *error = Describe("cannot write", path);
  }
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    *error = Describe("cannot replace", path);
  }
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  SyncFolder(folder);
  return true;
}

}  // namespace payload
