// check.cpp — whether the document's own viewer shows a page at all: one
// run on the simulated PC (VGA, no key), as the page's module would run it.
// A document it ends on before any page (no data, damaged, more than the
// memory holds) is refused with what the viewer said. Host side only.
#include "docfile/docfile.h"
#include "docweb/docweb.h"
#include "pcrun/pcrun.h"

namespace docweb {

namespace {

// What the viewer wrote, as one line: the bell before "Not enough memory
// !!" and the line ends dropped.
std::string OneLine(const std::string& console) {
  std::string out;
  for (char c : console) {
    if (c == '\r' || c == '\n') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else if ((unsigned char)c >= 0x20) {
      out += c;
    }
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

// The reader's word on a damaged file, when it has one.
std::string WhatIsWrong(const Options& options, int version) {
  try {
    docfile::OpenDocument(options.input, version);
  } catch (const docfile::DocumentError& e) {
    return e.what();
  }
  return "";
}

}  // namespace

void CheckShowsPage(const Options& options, const PageDocument& doc,
                    const std::function<void()>& program) {
  pcrun::RunRequest run;
  run.input = options.input;
  run.dos_path = doc.dos_path;
  pcrun::Shot shot;
  try {
    shot = pcrun::TakeShot(run, program);
  } catch (const pcrun::ShotError& e) {
    throw WebError(std::string(e.what()) + " before it showed a page");
  }
  if (shot.graphics_shown) return;
  std::string wrong = WhatIsWrong(options, doc.version);
  std::string said = OneLine(shot.console);
  throw WebError((wrong.empty() ? options.input : wrong) + "; its viewer " +
                 (shot.ending == sim::Ending::kExited ? "ends" : "stops") +
                 " without showing a page" +
                 (said.empty() ? std::string() : ", saying \"" + said + "\""));
}

}  // namespace docweb
