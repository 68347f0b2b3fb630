// reference_cache.cpp — one file per key: a header with the key itself
// (a name's hash can collide, the key cannot), the count, and per reference
// its character, its preference flag and its 15 rows. A file that does not
// read back whole counts as absent and is written anew.
#include "recovery/reference_cache.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace recovery {
namespace {

// Differs from kBlobMagic because both kinds of file are named by FileOf, so the first eight bytes
// keep one from being read as the other.
constexpr char kMagic[8] = {'D', 'T', 'R', 'E', 'F', 'S', '1', '\n'};
constexpr char kBlobMagic[8] = {'D', 'T', 'B', 'L', 'O', 'B', '1', '\n'};
// Character, preference flag and four 64-bit words: 37 bytes with no padding. Encode and Decode
// must both keep to this layout.
constexpr size_t kEntryBytes = 4 + 1 + 4 * 8;

// The key, or empty when the font file cannot be looked at.
std::string KeyOf(const std::string& font_path, int pixel_size, int width_px,
                  const std::string& what) {
  struct stat st;
  // Resolving links first gives a font reached by several paths a single key.
  char* real = realpath(font_path.c_str(), nullptr);
  if (!real) return "";
  std::string path = real;
  free(real);
  if (stat(path.c_str(), &st) != 0) return "";
  return std::string(kReferencesVersion) + "\n" + path + "\n" + std::to_string(st.st_size) +
         "\n" + std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec) +
         "\n" + std::to_string(pixel_size) + " px\n" + std::to_string(width_px) + " wide\n" +
         what + "\n";
}

// The hash only picks the name; the readers compare the whole key stored inside. A slash, 16 hex
// digits and ".refs" make 22 characters, which fit the buffer with their terminator.
std::string FileOf(const std::string& folder, const std::string& key) {
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char c : key) h = (h ^ c) * 0x100000001b3ull;
  char name[32];
  std::snprintf(name, sizeof name, "/%016llx.refs", (unsigned long long)h);
  return folder + name;
}

// Writes the value's bytes as they lie in memory, so the byte order is the host's and Take must be
// called with the same type.
template <class T>
void Put(std::string* out, T v) {
  out->append(reinterpret_cast<const char*>(&v), sizeof v);
}

template <class T>
T Take(const char* p) {
  // Copied rather than read through a cast pointer, since values behind a key of any length may
  // lie unaligned.
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

std::string Encode(const std::string& key, const std::vector<Reference>& refs) {
  std::string out(kMagic, sizeof kMagic);
  Put(&out, (uint32_t)key.size());
  out += key;
  Put(&out, (uint32_t)refs.size());
  for (const Reference& r : refs) {
    Put(&out, (uint32_t)r.c);
    Put(&out, (uint8_t)r.common);
    for (uint64_t w : r.bits.w) Put(&out, w);
  }
  return out;
}

bool Decode(const std::string& data, const std::string& key, std::vector<Reference>* refs) {
  // Everything before the first entry: magic, key length, key and count. The size test must come
  // first below, as it keeps the later reads inside the data.
  size_t head = sizeof kMagic + 4 + key.size() + 4;
  if (data.size() < head || std::memcmp(data.data(), kMagic, sizeof kMagic) != 0 ||
      Take<uint32_t>(data.data() + sizeof kMagic) != key.size() ||
      data.compare(sizeof kMagic + 4, key.size(), key) != 0)
    return false;
  uint32_t count = Take<uint32_t>(data.data() + head - 4);
  // Must precede the resize, so a damaged count is turned down before it sets an allocation. A
  // 100-byte key with two references needs exactly 116 + 2 * 37 = 190 bytes; fewer or more count
  // as absent.
  if (data.size() != head + (size_t)count * kEntryBytes) return false;
  refs->resize(count);
  const char* p = data.data() + head;
  for (Reference& r : *refs) {
    r.c = Take<uint32_t>(p);
    r.common = p[4] != 0;
    // The words start behind the character and flag, at offsets 5, 13, 21 and 29, and end at 37.
    for (int i = 0; i < 4; ++i) r.bits.w[i] = Take<uint64_t>(p + 5 + 8 * i);
    p += kEntryBytes;
  }
  return true;
}

bool ReadAll(const std::string& path, std::string* data) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buffer[1 << 16];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data->append(buffer, n);
  // fread gives 0 at the end and on an error alike; only ferror tells them apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

// Each folder of the path made as needed; false when one cannot be.
bool MakeFolders(const std::string& folder) {
  // Starting at 1 skips the root's slash: "/a/b" makes "/a" at 2 and "/a/b" at 4. A folder already
  // there, perhaps just made by another process, is no failure.
  for (size_t at = 1; at <= folder.size(); ++at) {
    if (at < folder.size() && folder[at] != '/') continue;
    std::string part = folder.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

// A file of this process's own, renamed over the name: a reader sees the
// old file or the new one, never a part. Failures leave no cache, nothing
// worse.
void Store(const std::string& folder, const std::string& path, const std::string& data) {
  if (!MakeFolders(folder)) return;
  // In the target's own folder, because rename cannot cross file systems. mkstemp puts the real
  // name into `temp`, which the rename and unlink use.
  std::string temp = folder + "/.refs-XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return;
  bool ok = true;
  for (size_t done = 0; ok && done < data.size();) {
    // A write may take only part of the data, so the loop goes on from what was accepted.
    ssize_t n = write(fd, data.data() + done, data.size() - done);
    ok = n > 0;
    if (ok) done += (size_t)n;
  }
  // close stands first so that it runs even after a failed write; its own error also keeps the
  // file from being renamed into place.
  ok = close(fd) == 0 && ok;
  if (!ok || rename(temp.c_str(), path.c_str()) != 0) unlink(temp.c_str());
}

}  // namespace

std::string ReferenceCacheFolder() {
  const char* xdg = getenv("XDG_CACHE_HOME");
  // A relative or empty value is passed over in favour of HOME.
  if (xdg && *xdg == '/') return std::string(xdg) + "/doctext";
  const char* home = getenv("HOME");
  if (home && *home) return std::string(home) + "/.cache/doctext";
  return "";
}

std::vector<Reference> CachedReferences(const std::string& folder, const std::string& font_path,
                                        int pixel_size, int width_px,
                                        const std::function<std::vector<Reference>()>& draw,
                                        const std::string& what) {
  std::string key = folder.empty() ? "" : KeyOf(font_path, pixel_size, width_px, what);
  // Without a folder or a readable font file there is nothing to key by, so the result is drawn
  // and not stored.
  if (key.empty()) return draw();
  std::string file = FileOf(folder, key), data;
  std::vector<Reference> refs;
  // Two keys with the same hash share a file and replace each other's data, but each still gets
  // its own references.
  if (ReadAll(file, &data) && Decode(data, key, &refs)) return refs;
  refs = draw();
  Store(folder, file, Encode(key, refs));
  return refs;
}

// The key is used as given, with no version or file time added, so it must name everything the
// result of make() depends on.
std::string CachedBlob(const std::string& folder, const std::string& key,
                       const std::function<std::string()>& make) {
  if (folder.empty()) return make();
  std::string file = FileOf(folder, key), data;
  // Both lengths take 8 bytes here, unlike the 4 in Encode: a 10-byte key gives 8 + 8 + 10 + 8 =
  // 34.
  size_t head = sizeof kBlobMagic + 8 + key.size() + 8;
  if (ReadAll(file, &data) && data.size() >= head &&
      std::memcmp(data.data(), kBlobMagic, sizeof kBlobMagic) == 0 &&
      Take<uint64_t>(data.data() + sizeof kBlobMagic) == key.size() &&
      data.compare(sizeof kBlobMagic + 8, key.size(), key) == 0 &&
      Take<uint64_t>(data.data() + head - 8) == data.size() - head)
    return data.substr(head);
  std::string blob = make();
  std::string out(kBlobMagic, sizeof kBlobMagic);
  Put(&out, (uint64_t)key.size());
  out += key;
  Put(&out, (uint64_t)blob.size());
  Store(folder, file, out + blob);
  return blob;
}

}  // namespace recovery
