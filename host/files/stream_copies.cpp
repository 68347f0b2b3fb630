// stream_copies.cpp — standard input handed on to a program run by exec,
// and kept as a file where a path is needed.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/errors.h"
#include "files/files.h"

namespace files {

void StandardInputFrom(const std::vector<uint8_t>& bytes) {
  int fd = memfd_create("standard-input", MFD_CLOEXEC);
  size_t done = 0;
  while (fd >= 0 && done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The copy on descriptor 0 shares its offset with fd, so without the seek back a reader would
  // start at the end. dup2 does not pass on close-on-exec, so descriptor 0 stays open across exec
  // while fd would not.
  bool ok = fd >= 0 && done == bytes.size() && lseek(fd, 0, SEEK_SET) == 0 && dup2(fd, 0) == 0;
  // Taken before close, which may change errno.
  std::string why = std::strerror(errno);
  if (fd >= 0) close(fd);
  if (!ok) throw cli::Error(InputName(kStandardStream), "cannot keep it for the run: " + why);
}

TemporaryCopy::TemporaryCopy(const std::vector<uint8_t>& bytes, const std::string& name) {
  std::string pattern = (std::filesystem::temp_directory_path() / "viewstub-XXXXXX").string();
  // mkdtemp puts the chosen name into pattern itself, in place of the X's.
  if (!mkdtemp(pattern.data()))
    throw cli::Error("", "cannot make a temporary folder: " + std::string(std::strerror(errno)));
  folder_ = pattern;
  path_ = folder_ + "/" + name;
  ReplaceFile(path_, bytes, Mode::kExecutable);
}

TemporaryCopy::~TemporaryCopy() {
  // With an error code remove_all reports a failure there, not by a filesystem_error thrown out of
  // a destructor.
  std::error_code ec;
  std::filesystem::remove_all(folder_, ec);
}

}  // namespace files
