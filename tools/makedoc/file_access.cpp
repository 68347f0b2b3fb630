// file_access.cpp — file reading, identity and the search for the stub.
#include "makedoc/file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "files/files.h"
#include "makedoc/diagnostics.h"

#if !defined(MAKEDOC_STUB_DIR) || !defined(MAKEDOC_DATA_FROM_PROGRAM)
#error "MAKEDOC_STUB_DIR names the build's folder of DOS stubs, MAKEDOC_DATA_FROM_PROGRAM the installed data"
#endif

namespace makedoc {
namespace {

// The folder of the running program, from the kernel's link to it.
std::string ProgramFolder() {
  // readlink writes no closing zero; its return value is the only length, so the string is cut to
  // it below. On failure the result is empty, and FindStub then leaves out the place beside the
  // program.
  std::string path(4096, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return "";
  path.resize(static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Works on the text alone, without asking the disk: "/opt/bin/../dos/x" becomes "/opt/dos/x".
// FindStub needs this form to notice that its two places are the same.
std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  try {
    return files::ReadInput(path);
  } catch (const cli::Error& e) {
    throw ToolError(e.Location(), e.what());
  }
}

bool IsSameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  if (stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  // Inode numbers are unique only within one device, so both must agree.
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

std::string FindStub(int version, const std::string& explicit_path) {
  if (!explicit_path.empty()) return explicit_path;
  return FindDosProgram("viewstub" + std::to_string(version) + ".exe");
}

// Installed, the DOS programs lie in the data folder at a fixed path from
// the program's own; in the build, in build/dos beside build/tools; for the
// tests' own programs elsewhere in the build, in the build's folder.
std::string FindDosProgram(const std::string& name) {
  std::vector<std::string> tried;
  std::string folder = ProgramFolder();
  std::string installed =
      folder.empty() ? "" : Normal(folder + "/" + MAKEDOC_DATA_FROM_PROGRAM + "/dos/" + name);
  std::string beside = folder.empty() ? "" : Normal(folder + "/../dos/" + name);
  std::string built = Normal(std::string(MAKEDOC_STUB_DIR) + "/" + name);
  if (!installed.empty()) tried.push_back(installed);
  if (!beside.empty()) tried.push_back(beside);
  if (built != beside) tried.push_back(built);  // the same place when run from the build
  for (const std::string& path : tried) {
    if (IsRegularFile(path)) return path;
  }
  std::string list;
  for (const std::string& path : tried) list += "\n  " + path;
  std::string hint = name.rfind("viewstub", 0) == 0 ? " (give one with --stub-file)" : "";
  throw ToolError("", "no " + name + " found" + hint + "; looked for:" + list);
}

}  // namespace makedoc
