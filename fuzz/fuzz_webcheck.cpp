// fuzz_webcheck.cpp — libFuzzer target for docweb's check of a document, of
// one stub version (VIEWER_VERSION): the document of the input
// (document_input.h) read as the page needs it, then run by its viewer on
// the simulated PC as the page's module would run it. It is refused with
// docweb's own error, or its viewer shows a page; a document whose viewer
// shows a page the reader reads too.
#include <stdint.h>

#include <string>
#include <vector>

#include "docfile/docfile.h"
#include "docweb/docweb.h"
#include "document_input.h"
#include "host_support.h"
#include "platform/version.h"

extern "C" void RunProgram();  // the viewer's whole run, from the core

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::KeepTemporaryFilesInHostFolder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Reader in(data, size);
  const uint8_t mode = in.Byte();
  std::vector<uint8_t> bytes = fuzz::DocumentFromInput(in, fuzz::Settings{}, kVersion);
  const std::string path = fuzz::HostPath("DOC.EXE");
  fuzz::WriteHostFile(path, bytes);
  docweb::Options options;
  options.input = path;
  options.viewer = (mode & 1) ? kVersion : 0;
  try {
    docweb::PageDocument doc = docweb::ReadPageDocument(path, options.viewer);
    if (doc.version != kVersion) fuzz::HostFail("webcheck", "the stub's version not read");
    docweb::CheckShowsPage(options, doc, RunProgram);
  } catch (const cli::Error&) {
    return 0;
  }
  try {
    docfile::ReadDocument(bytes, kVersion);
  } catch (const docfile::DocumentError& e) {
    fuzz::HostFail("webcheck", std::string("the viewer shows a page the reader refuses: ") +
                                   e.what());
  }
  return 0;
}
