// reference_cache_test.cpp — doctext's cache of rendered references: a warm
// cache gives back what was drawn, a changed font file or a damaged cache
// file is drawn again, several threads filling it at once leave one whole
// file, and no writable folder means drawing every time with the same result.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>

#include <thread>

#include "recovery/reference_cache.h"
#include "tool_test_support.h"

namespace {

using recovery::CachedReferences;
using recovery::Reference;
using tooltest::ScratchDir;

std::vector<Reference> Drawn() {
  Reference a{U'中', {}, true}, b{U'＂', {}, false};
  a.bits.w = {1, 2, 3, 4};
  b.bits.w = {~0ull, 0, 0, 5};
  return {a, b};
}

bool Same(const std::vector<Reference>& x, const std::vector<Reference>& y) {
  if (x.size() != y.size()) return false;
  for (size_t i = 0; i < x.size(); ++i)
    if (x[i].c != y[i].c || !(x[i].bits == y[i].bits) || x[i].common != y[i].common) return false;
  return true;
}

struct Counter {
  int draws = 0;
  std::vector<Reference> operator()() { return ++draws, Drawn(); }
};

std::vector<Reference> Cached(const std::string& folder, const std::string& font, Counter* n,
                              int size = 15) {
  return CachedReferences(folder, font, size, 16, [n] { return (*n)(); });
}

// The files in a cache folder, a temporary one left behind too.
std::vector<std::string> RefsIn(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) return names;
  while (dirent* e = readdir(d))
    if (e->d_name[0] != '.' || std::string(e->d_name).rfind(".refs-", 0) == 0)
      names.push_back(e->d_name);
  closedir(d);
  return names;
}

TEST(ReferenceCache, AWarmCacheGivesBackWhatWasDrawn) {
  ScratchDir dir;
  std::string font = dir.Path("font.pcf"), cache = dir.Path("cache/doctext");
  tooltest::WriteText(font, "a font");
  Counter n;
  EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
  EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
  EXPECT_EQ(n.draws, 1);
  Cached(cache, font, &n, 13);  // another size is another key
  EXPECT_EQ(n.draws, 2);
  EXPECT_EQ(RefsIn(cache).size(), 2u);
}

TEST(ReferenceCache, AChangedFontOrADamagedFileIsDrawnAgain) {
  ScratchDir dir;
  std::string font = dir.Path("font.pcf"), cache = dir.Path("cache");
  tooltest::WriteText(font, "a font");
  Counter n;
  Cached(cache, font, &n);
  struct utimbuf later {1000000000, 1000000000};
  utime(font.c_str(), &later);
  Cached(cache, font, &n);
  EXPECT_EQ(n.draws, 2);
  std::vector<std::string> files = RefsIn(cache);
  ASSERT_EQ(files.size(), 2u);
  for (const std::string& f : files) {
    std::vector<uint8_t> bytes = tooltest::ReadBytes(cache + "/" + f);
    bytes.resize(bytes.size() - 3);  // cut short, as by a full disk
    tooltest::WriteBytes(cache + "/" + f, bytes);
  }
  EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
  EXPECT_EQ(n.draws, 3);
  EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
  EXPECT_EQ(n.draws, 3);
}

TEST(ReferenceCache, ThreadsFillingItAtOnceLeaveOneWholeFile) {
  ScratchDir dir;
  std::string font = dir.Path("font.pcf"), cache = dir.Path("cache");
  tooltest::WriteText(font, "a font");
  std::vector<std::thread> threads;
  std::vector<int> right(8);  // not vector<bool>: its bits share bytes, which the threads would race on
  for (size_t i = 0; i < right.size(); ++i)
    threads.emplace_back([&, i] {
      Counter n;
      right[i] = Same(Cached(cache, font, &n), Drawn());
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(right, std::vector<int>(8, 1));
  EXPECT_EQ(RefsIn(cache).size(), 1u);  // and no temporary file left
  Counter n;
  Cached(cache, font, &n);
  EXPECT_EQ(n.draws, 0);
}

TEST(ReferenceCache, WithoutAWritableFolderEveryCallDraws) {
  ScratchDir dir;
  std::string font = dir.Path("font.pcf");
  tooltest::WriteText(font, "a font");
  tooltest::WriteText(dir.Path("file"), "not a folder");
  for (const std::string& cache : {std::string(), dir.Path("file/doctext")}) {
    Counter n;
    EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
    EXPECT_TRUE(Same(Cached(cache, font, &n), Drawn()));
    EXPECT_EQ(n.draws, 2) << "cache '" << cache << "'";
  }
  Counter n;  // a font that is not there is drawn (and fails there), not cached
  Cached(dir.Path("cache"), dir.Path("no-such-font"), &n);
  EXPECT_EQ(n.draws, 1);
}

// What is learnt from the references is kept the same way, under a key of
// their own: given back warm, made again for another key or a file cut
// short, and made each time without a folder.
TEST(ReferenceCache, ALearntBlobIsKeptUnderItsKey) {
  ScratchDir dir;
  std::string cache = dir.Path("cache/doctext");
  int made = 0;
  auto blob = [&](const std::string& folder, const std::string& key) {
    return recovery::CachedBlob(folder, key, [&] { return ++made, std::string("learnt\0", 7) + key; });
  };
  EXPECT_EQ(blob(cache, "a"), std::string("learnt\0a", 8));
  EXPECT_EQ(blob(cache, "a"), std::string("learnt\0a", 8));
  EXPECT_EQ(made, 1);
  blob(cache, "b");
  EXPECT_EQ(made, 2);
  for (const std::string& f : RefsIn(cache)) {
    std::vector<uint8_t> bytes = tooltest::ReadBytes(cache + "/" + f);
    bytes.pop_back();
    tooltest::WriteBytes(cache + "/" + f, bytes);
  }
  EXPECT_EQ(blob(cache, "a"), std::string("learnt\0a", 8));
  EXPECT_EQ(made, 3);
  blob("", "a"), blob("", "a");
  EXPECT_EQ(made, 5);
}

}  // namespace
