// volumes.cpp — limit checks and volume planning. Every line is added to a
// running tally of what its volume needs; the first limit it would pass
// closes the volume (with --split) or ends the conversion.
#include "makedoc/volumes.h"

#include <algorithm>
#include <utility>

#include "docfile/docfile.h"
#include "makedoc/char_coding.h"
#include "makedoc/code_point_table.h"
#include "makedoc/diagnostics.h"
#include "payload_writer/payload_writer.h"

namespace makedoc {
namespace {

constexpr uint32_t kParaBytes = 16;
constexpr uint32_t kPrefixParas = 16;             // the program segment prefix
constexpr uint32_t kTextBlockBytes = 64000;       // 1.30 reads its text in blocks of this
constexpr size_t kMaxTextBlocks = 20;             // and keeps at most this many
constexpr uint32_t kLargestSavedArea110 = 37124;  // the page 1.10 saves on VGA for F1 or F2
constexpr char32_t kCodePoints = 0x110000;
constexpr double kChapterCutFullness = 0.5;  // a chapter cut leaves a volume at least half full

// Rounds up to whole paragraphs: 16 bytes take one, 17 take two, and 0 bytes take none.
uint32_t Paras(uint32_t bytes) { return (bytes + kParaBytes - 1) / kParaBytes; }

bool IsBlankLine(const LineChars& chars) {
  return std::all_of(chars.begin(), chars.end(), [](char32_t c) { return c == ' ' || c == '\t'; });
}

enum class Limit { kNone, kLines, kTextBytes, kGlyphs, kCells, kMemory };

// How far a volume has come, after one of its lines.
struct Counts {
  size_t lines = 0, text_bytes = 0, glyphs = 0;
};

// What the lines of one volume need so far.
class Tally {
 public:
  Tally(const Limits& limits, const CharWidths& widths, NeededChars* needed,
        const Companions* companions)
      : limits_(limits), widths_(widths), needed_(needed), companions_(companions) {
    state_[' '] = state_['\t'] = kInText;  // blank in any font: nothing to draw
    if (!needed) return;
    for (char32_t c = 0x21; c <= 0x7E; ++c) needed->narrow.push_back(c);
    needed->narrow.push_back(kUpArrow);
    needed->narrow.push_back(kDownArrow);
  }

  // Adds the line (and, `with_companions`, the companions of the
  // characters it brings into the volume) unless that would pass a limit;
  // returns the limit.
  // Cost note: runs once per character of the text (and again for the
  // lines a cut hands to the next volume); a character is one look-up in
  // `state_`, one more the first time the text or the volume has it.
  Limit Add(const DocumentLine& line, bool with_companions = true) {
    size_t bytes = 0, glyphs = 0, cells = 0;
    added_.clear();
    odd_added_.clear();
    line.chars.WithChars([&](const auto* p, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        char32_t c = p[i];
        if (c >= kCodePoints) {
          ++bytes;
          continue;
        }
        uint8_t& state = state_[c];
        bytes += state & kBytes;
        if ((state & kSettled) == kSettled) continue;  // most characters of most lines
        if (!(state & kWidthKnown)) {
          state |= Learn(c);
          bytes += state & kBytes;
        }
        if (!(state & kInText)) FirstSeen(c, line, i);
        if (state & kInVolume) continue;
        state |= kInVolume;
        added_.push_back(c);
        ++((state & kBytes) == 2 ? glyphs : cells);
        if (companions_ && with_companions)
          AddCompanions(c, (state & kBytes) == 2, &glyphs, &cells);
      }
    });
    Limit over =
        Check(counts_.lines + 1,
              counts_.text_bytes + bytes + (limits_.version == 110 && counts_.lines ? 2 : 1),
              counts_.glyphs + glyphs, cells_ + cells);
    if (over != Limit::kNone) {
      for (char32_t c : added_) state_[c] &= ~kInVolume;
      return over;
    }
    held_.insert(held_.end(), added_.begin(), added_.end());
    odd_held_.insert(odd_held_.end(), odd_added_.begin(), odd_added_.end());
    ++counts_.lines;
    counts_.text_bytes += bytes + (limits_.version == 110 && counts_.lines > 1 ? 2 : 1);
    counts_.glyphs += glyphs;
    cells_ += cells;
    return Limit::kNone;
  }

  // Only what the volume holds is cleared: a volume holds a few thousand
  // of the table's million code points.
  void Clear() {
    for (char32_t c : held_) state_[c] &= ~kInVolume;
    held_.clear();
    odd_held_.clear();
    counts_ = Counts{};
    cells_ = 0;
  }

  const Counts& Now() const { return counts_; }

  // How near a volume is to its limits: the largest share of one that its
  // lines, text bytes, memory or distinct double-width characters take.
  double Fullness(const Counts& c) const {
    double f =
        std::max(Share(c.lines, limits_.max_lines), Share(c.text_bytes, limits_.max_text_bytes));
    f = std::max(f, Share(c.glyphs, limits_.max_glyphs));
    return std::max(f, Share(MemoryNeeded(limits_, c.glyphs, c.text_bytes), limits_.budget_bytes));
  }

 private:
  // Per code point: the text bytes it takes (1 or 2) once known, and flags.
  // A character with a cell of its own counts as in every volume.
  enum : uint8_t { kBytes = 3, kWidthKnown = 4, kInVolume = 16, kInText = 32 };
  static constexpr uint8_t kSettled = kWidthKnown | kInVolume | kInText;

  static double Share(size_t used, size_t limit) { return limit ? (double)used / (double)limit : 1; }

  uint8_t Learn(char32_t c) const {
    int bytes = c != '\t' && widths_.IsWide(c) ? 2 : 1;
    return static_cast<uint8_t>(kWidthKnown | bytes | (HasFixedCell(c) ? kInVolume : 0));
  }

  // c's companions, counted in c's kind. Most are of that kind themselves
  // and share the table's flag; one of the other kind (” beside ＂ where ”
  // is single-width: its glyph as well as its cell) is held apart.
  void AddCompanions(char32_t c, bool wide, size_t* glyphs, size_t* cells) {
    auto found = companions_->find(c);
    if (found == companions_->end()) return;
    for (char32_t e : found->second) {
      uint8_t& state = state_[e];
      if (!(state & kWidthKnown)) state |= Learn(e);
      bool same = ((state & kBytes) == 2) == wide;
      std::pair<char32_t, bool> odd{e, wide};
      if (same ? (state & kInVolume) != 0 : HoldsOdd(odd)) continue;
      if (same) state |= kInVolume, added_.push_back(e);
      else odd_added_.push_back(odd);
      ++(wide ? *glyphs : *cells);
    }
  }

  bool HoldsOdd(const std::pair<char32_t, bool>& odd) const {
    return std::find(odd_held_.begin(), odd_held_.end(), odd) != odd_held_.end() ||
           std::find(odd_added_.begin(), odd_added_.end(), odd) != odd_added_.end();
  }

  // The first of c in the text, where the messages of the drawing point.
  void FirstSeen(char32_t c, const DocumentLine& line, size_t i) {
    state_[c] |= kInText;
    if (!needed_) return;
    int from_start = static_cast<int>(i) - line.added_blanks;
    needed_->first_seen[c] = {line.source_line,
                              line.source_column + (from_start > 0 ? from_start : 0)};
    if (!HasFixedCell(c)) (widths_.IsWide(c) ? needed_->wide : needed_->narrow).push_back(c);
  }

  // A value equal to its limit still fits. When a line passes several limits, the order here
  // decides which one is reported.
  Limit Check(size_t lines, size_t bytes, size_t glyphs, size_t cells) const {
    if (lines > limits_.max_lines) return Limit::kLines;
    if (bytes > limits_.max_text_bytes) return Limit::kTextBytes;
    if (glyphs > limits_.max_glyphs) return Limit::kGlyphs;
    if (cells > limits_.free_cells) return Limit::kCells;
    // By now the tests above have bounded both sizes, so MemoryNeeded can narrow them to 32 bits
    // without loss.
    if (MemoryNeeded(limits_, glyphs, bytes) > limits_.budget_bytes) return Limit::kMemory;
    return Limit::kNone;
  }

  const Limits& limits_;
  const CharWidths& widths_;
  CodePointBytes state_;
  NeededChars* needed_;
  const Companions* companions_;
  std::vector<char32_t> added_;  // by the last line
  std::vector<char32_t> held_;   // by the volume
  // Companions of the other kind than their own (a few): by the last line,
  // by the volume; true for a glyph.
  std::vector<std::pair<char32_t, bool>> odd_added_, odd_held_;
  Counts counts_;
  size_t cells_ = 0;
};

std::string Describe(Limit limit, const Limits& l) {
  std::string v = "the " + VersionName(l.version) + " viewer";
  switch (limit) {
    case Limit::kLines: return v + " shows at most " + std::to_string(l.max_lines) + " lines";
    case Limit::kTextBytes:
      return l.version == 110 ? v + " holds at most 65535 bytes of text"
                              : v + " holds at most 20 blocks of 64000 bytes of text";
    case Limit::kGlyphs:
      return "a document holds at most " + std::to_string(l.max_glyphs) +
             " distinct double-width characters";
    case Limit::kCells:
      return "the font has " + std::to_string(l.free_cells) +
             " free cells for distinct single-width characters beyond ASCII";
    case Limit::kMemory:
      return "the document would need more than the " + std::to_string(l.budget_bytes / 1024) +
             " KB of conventional memory that --memory allows (DOS must hold the viewer, its "
             "font, glyphs and text at once)";
    case Limit::kNone: break;
  }
  return "";
}

[[noreturn]] void Refuse(Limit limit, const Limits& l, const DocumentLine& line,
                         const std::string& file, bool split) {
  TextPos where{line.source_line, line.source_column};
  if (split) {
    throw ToolError(file, where, "this line alone goes past a limit: " + Describe(limit, l));
  }
  throw ToolError(file, where,
                  Describe(limit, l) +
                      ", and the text goes past that here; nothing was written "
                      "(--split writes volumes that each keep every limit)");
}

// How far a volume had come before one of its chapter headings: where it
// may be cut.
struct HeadingCut {
  size_t line;
  Counts before;
};

// Where to close the volume from `first` that cannot take line `full`:
// before the last chapter heading that leaves it at least half full, else
// after a blank line in its last eighth, else before `full`.
size_t CutBefore(const std::vector<DocumentLine>& lines, const Tally& tally,
                 const std::vector<HeadingCut>& cuts, size_t first, size_t full) {
  for (auto cut = cuts.rbegin(); cut != cuts.rend(); ++cut) {
    if (tally.Fullness(cut->before) >= kChapterCutFullness) return cut->line;
  }
  size_t window = (full - first) / 8;
  for (size_t j = full; j > full - window && j > first + 1; --j) {
    if (IsBlankLine(lines[j - 1].chars)) return j;
  }
  return full;
}

}  // namespace

Limits LimitsFor(int version, const std::vector<uint8_t>& stub, uint32_t memory_kb) {
  Limits l;
  l.version = version;
  l.max_lines = static_cast<size_t>(payload::MaxLines(version));
  l.max_text_bytes = version == payload::kVersion110 ? payload::kMaxText110Bytes
                                                     : kMaxTextBlocks * kTextBlockBytes;
  l.max_glyphs = payload::kMaxGlyphs;
  l.free_cells = FreeCellBytes(version).size();
  docfile::Image header = docfile::ReadImage(stub);
  // The MZ header is not loaded into memory, so its paragraphs come off the image size.
  uint32_t image = header.bytes - header.header_paras * kParaBytes;
  l.stub_paras = kPrefixParas + Paras(image) + header.min_alloc_paras;
  l.budget_bytes = memory_kb * 1024;
  return l;
}

// Adds up paragraphs, not bytes, because each block is rounded by itself; rounding only the sum
// could come out too low.
uint32_t MemoryNeeded(const Limits& l, size_t glyphs, size_t text_bytes) {
  uint32_t paras = l.stub_paras + Paras(payload::kFontBytes);
  if (glyphs) paras += Paras(static_cast<uint32_t>(glyphs * payload::kGlyphBytes));
  uint32_t text = static_cast<uint32_t>(text_bytes);
  if (l.version == payload::kVersion110) {
    paras += Paras(text + 1) + Paras(kLargestSavedArea110);  // the loader adds a CR
  } else {
    // Full blocks, then the rest: 130001 bytes make 2 blocks of 4000 paragraphs and one of 126,
    // together 8126. An exact multiple adds no last block.
    paras += text / kTextBlockBytes * Paras(kTextBlockBytes) + Paras(text % kTextBlockBytes);
  }
  return paras * kParaBytes;
}

std::vector<Volume> PlanVolumes(const std::vector<DocumentLine>& lines, const Limits& limits,
                                const CharWidths& widths, bool split, const std::string& file,
                                const std::vector<bool>& headings, NeededChars* needed,
                                const Companions* companions) {
  std::vector<Volume> volumes;
  Tally tally(limits, widths, needed, companions);
  std::vector<HeadingCut> cuts;  // the volume's chapter headings but its first line
  size_t first = 0;
  for (size_t i = 0; i < lines.size();) {
    Limit over = tally.Add(lines[i]);
    if (over != Limit::kNone && companions && tally.Now().lines == 0)
      over = tally.Add(lines[i], false);  // a line that fits alone opens a volume
    if (over == Limit::kNone) {
      if (i + 1 < headings.size() && headings[i + 1]) cuts.push_back({i + 1, tally.Now()});
      ++i;
      continue;
    }
    if (!split || tally.Now().lines == 0) Refuse(over, limits, lines[i], file, split);
    size_t end = CutBefore(lines, tally, cuts, first, i);
    volumes.push_back(Volume{first, end});
    first = i = end;  // the next volume takes up from the cut
    tally.Clear();
    cuts.clear();
  }
  volumes.push_back(Volume{first, lines.size()});
  return volumes;
}

std::vector<std::string> VolumeNames(const std::string& output, size_t count) {
  return docfile::VolumeNames(output, count);
}

bool IsDosName(const std::string& path) {
  std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
  // Takes the first dot, where VolumeNames takes the last: a second dot then lands in ext and
  // fails the name.
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3 || ext.find('.') != std::string::npos)
    return false;
  for (char ch : base + ext) {
    bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
              std::string("!#$%&'()-@^_`{}~").find(ch) != std::string::npos;
    if (!ok) return false;
  }
  return true;
}

std::string VersionName(int version) { return version == 110 ? "1.10" : "1.30"; }

}  // namespace makedoc
