// host_support.cpp — the host targets' folder and failure.
#include "host_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "makedoc/line_chars.h"

namespace fuzz {
namespace {

// Stays empty until HostPath has made the folder, and that emptiness is what limits the creation
// and the atexit registration to one time.
std::string g_folder;

void RemoveHostFolder() {
  std::error_code ec;
  // The error_code overload reports failure without throwing; an exception that left an atexit
  // handler would end the process in std::terminate.
  std::filesystem::remove_all(g_folder, ec);
}

}  // namespace

std::string HostPath(const std::string& name) {
  if (g_folder.empty()) {
    // mkdtemp writes the final name over the X's in place, so both templates are writable local
    // arrays, and the result is copied into g_folder before they go.
    char folder[] = "/dev/shm/fuzzhost-XXXXXX";
    char fallback[] = "/tmp/fuzzhost-XXXXXX";
    const char* made = mkdtemp(folder);
    if (!made) made = mkdtemp(fallback);
    if (!made) HostFail("host", "no temporary folder");
    g_folder = made;
    atexit(RemoveHostFolder);
  }
  return g_folder + "/" + name;
}

void KeepTemporaryFilesInHostFolder() {
  std::string folder = HostPath("");
  folder.pop_back();  // the "/" before the empty name
  setenv("TMPDIR", folder.c_str(), 1);
}

void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  // fclose is checked too, since buffered bytes may reach the disk only there.
  if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0)
    HostFail("host", "cannot write " + path);
}

void ForgetLineChars() {
  makedoc::g_char_store.narrow.clear();
  makedoc::g_char_store.wide.clear();
}

void HostFail(const char* target, const std::string& what) {
  fprintf(stderr, "fuzz %s: %s\n", target, what.c_str());
  abort();
}

}  // namespace fuzz
