// joined_documents.h — makedoc --from with several documents, or with
// --split: the documents' fonts and glyphs merged into one coding (a glyph
// or cell that two documents draw alike is one), their lines joined in
// order, and the whole written again as one document or as volumes with a
// menu.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "makedoc/diagnostics.h"
#include "makedoc/volumes.h"
#include "payload_writer/payload_writer.h"
#include "recovery/look_alikes.h"

namespace makedoc {

// The documents in one coding: every line's glyph codes index `glyphs`,
// its single-width bytes the cells of `font`.
struct JoinedText {
  payload::Font font;
  std::vector<payload::Glyph> glyphs;
  std::vector<std::string> lines;  // payload coding, without line ends
  std::vector<size_t> starts;      // the first line of each document
  std::vector<std::string> files;  // each line's document, for messages
};

// Which characters the bitmaps of makedoc's two fonts may be, where several
// draw alike (the tables doctext reads ties by).
struct TieTables {
  const recovery::LookAlikes* narrow = nullptr;
  const recovery::LookAlikes* wide = nullptr;
};

// Whether one of `docs` holds a bitmap more than once among the glyphs, or
// among the cells its text uses and those drawn as one of them: only then
// does the join need to know which character each of them is.
bool HoldsTies(const std::vector<docfile::Document>& docs,
               const std::vector<std::vector<std::string>>& lines);

// Joins `docs` (read with their own version's rules; `lines` are their lines
// as SourceLines gives them). With `ties`, bitmaps drawn alike are told
// apart by the character doctext reads each as, and put in the code point
// order of those characters; without, by which of its kind each is in its
// document. Throws ToolError when the cells the documents use beyond ASCII
// do not fit one font of `target`.
JoinedText JoinDocuments(const std::vector<docfile::Document>& docs,
                         const std::vector<std::vector<std::string>>& lines,
                         const std::vector<std::string>& names, int target,
                         const TieTables* ties = nullptr);

// The payload of lines [first, end) of the joined text, for a volume of
// `limits`: its font, the glyphs those lines use (numbered again from 0 in
// order of appearance, but those drawn alike in their joined order), with
// the others of the joined text drawn alike where they fit, and the lines
// in the target version's form.
std::vector<uint8_t> PayloadOfLines(const JoinedText& joined, const std::vector<std::string>& lines,
                                    const Limits& limits);

}  // namespace makedoc
