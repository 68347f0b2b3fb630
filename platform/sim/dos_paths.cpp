// dos_paths.cpp — drive C: of the simulated PC on a host folder: DOS path
// names matched case-insensitively against the folder's entries, the table
// of attributes and date/time stamps DOS keeps for each file, the failures a
// test injects, and the attribute services (INT 21h AX=4300h/4301h). Host
// side of the platform boundary.
#include <filesystem>
#include <system_error>

#include "pc.h"

namespace fs = std::filesystem;

namespace sim {

namespace {

constexpr uint16_t kErrorPathNotFound = 3;
constexpr uint16_t kErrorFileNotFound = 2;
constexpr uint16_t kErrorAccessDenied = 5;
constexpr uint16_t kSettableAttributes = 0x27;  // read-only, hidden, system, archive

char Upper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 32) : c; }

std::string UpperCase(const std::string& s) {
  std::string u = s;
  for (char& c : u) c = Upper(c);
  return u;
}

struct DosName {
  bool on_c = true;
  std::vector<std::string> parts;  // upper case, without "." and ".."
};

// "C:\SUB\NAME.EXT", "\SUB\NAME.EXT" and "sub/name.ext" alike: the current
// directory is always the root of C:.
DosName ParseDosName(const std::string& path) {
  DosName name;
  size_t i = 0;
  if (path.size() >= 2 && path[1] == ':') {
    name.on_c = Upper(path[0]) == 'C';
    i = 2;
  }
  std::string part;
  for (; i <= path.size(); ++i) {
    char c = i < path.size() ? path[i] : '\\';
    if (c != '\\' && c != '/') {
      part += Upper(c);
      continue;
    }
    if (part == "..") {
      if (!name.parts.empty()) name.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      name.parts.push_back(part);
    }
    part.clear();
  }
  return name;
}

std::string KeyOf(const DosName& name) {
  std::string key;
  for (const std::string& part : name.parts) key += (key.empty() ? "" : "\\") + part;
  return key;
}

// The entry of `dir` whose name equals `part` ignoring case; empty if none.
fs::path FindEntry(const fs::path& dir, const std::string& part) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (UpperCase(it->path().filename().string()) == part) return it->path();
  return {};
}

}  // namespace

bool FileWriteProtected(const std::string& key) {
  auto it = pc.files.controls.find(key);
  return pc.files.disk_protected || (it != pc.files.controls.end() && it->second.write_protected);
}

std::string CanonicalDosPath(const std::string& dos_path) { return KeyOf(ParseDosName(dos_path)); }

ResolvedPath ResolveDosPath(const char* dos_path) {
  DosName name = ParseDosName(dos_path ? dos_path : "");
  ResolvedPath r{kErrorPathNotFound, {}, KeyOf(name), false};
  if (pc.files.root.empty() || !name.on_c || name.parts.empty()) return r;
  fs::path at = pc.files.root;
  for (size_t i = 0; i + 1 < name.parts.size(); ++i) {
    at = FindEntry(at, name.parts[i]);
    if (at.empty() || !fs::is_directory(at)) return r;
  }
  fs::path entry = FindEntry(at, name.parts.back());
  if (entry.empty()) {
    r.error = kErrorFileNotFound;
    return r;
  }
  r.error = 0;
  r.host = entry.string();
  r.is_directory = fs::is_directory(entry);
  return r;
}

FileMeta& MetaOf(const std::string& key) { return pc.files.meta[key]; }
FileControls& ControlsOf(const std::string& key) { return pc.files.controls[key]; }

uint16_t InjectedFailure(const std::string& key, FileOp op) {
  auto it = pc.files.controls.find(key);
  if (it == pc.files.controls.end()) return 0;
  FileFault& f = it->second.faults[(int)op];
  if (f.error == 0 || f.calls++ < f.after_calls) return 0;
  return f.error;
}

uint16_t WriteProtectFailure() {
  if (SameFar(VectorAt(0x24), InitialVector(0x24))) StopRun(Ending::kCriticalError);
  return kWriteProtectError;
}

void MountDriveC(const std::string& host_folder) { pc.files.root = host_folder; }

uint16_t FileAttribute(const std::string& dos_path) {
  return MetaOf(CanonicalDosPath(dos_path)).attr;
}
void SetFileAttribute(const std::string& dos_path, uint16_t attr) {
  MetaOf(CanonicalDosPath(dos_path)).attr = attr;
}
FileStamp GetFileStamp(const std::string& dos_path) {
  return MetaOf(CanonicalDosPath(dos_path)).stamp;
}
void SetFileStamp(const std::string& dos_path, FileStamp stamp) {
  MetaOf(CanonicalDosPath(dos_path)).stamp = stamp;
}
void SetCurrentStamp(FileStamp stamp) { pc.files.now = stamp; }

void FailFileOp(const std::string& dos_path, FileOp op, uint16_t error, int after_calls) {
  ControlsOf(CanonicalDosPath(dos_path)).faults[(int)op] = FileFault{error, after_calls, 0};
}
void WriteProtectFile(const std::string& dos_path) {
  ControlsOf(CanonicalDosPath(dos_path)).write_protected = true;
}
void WriteProtectDisk(bool on) { pc.files.disk_protected = on; }
void SetDiskFreeBytes(uint64_t bytes) { pc.files.disk_free = bytes; }

}  // namespace sim

using namespace sim;

uint16_t DosGetAttributes(const char* path, uint16_t* attr) {
  CountCall();
  ResolvedPath r = ResolveDosPath(path);
  if (r.error) return r.error;
  *attr = r.is_directory ? kAttrDirectory : MetaOf(r.key).attr;
  return 0;
}

// The volume and directory bits cannot be set, nor anything of a directory.
uint16_t DosSetAttributes(const char* path, uint16_t attr) {
  CountCall();
  ResolvedPath r = ResolveDosPath(path);
  if (r.error) return r.error;
  if (r.is_directory || (attr & (kAttrVolume | kAttrDirectory))) return kErrorAccessDenied;
  if (FileWriteProtected(r.key)) return WriteProtectFailure();
  MetaOf(r.key).attr = attr & kSettableAttributes;
  return 0;
}
