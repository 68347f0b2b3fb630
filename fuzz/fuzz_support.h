// fuzz_support.h — what the viewer targets share: the document of the input
// (document_input.h) as a file on the simulated PC, and the tighter access
// checks around the core's heap and drawing operations. Host side; the
// targets link the core of one stub version.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "document_input.h"
#include "platform/sim/sim.h"
#include "platform/version.h"

namespace fuzz {

// The document of document_input.h for this core's version.
inline std::vector<uint8_t> DocumentFromInput(Reader& in, const Settings& settings) {
  return DocumentFromInput(in, settings, kVersion);
}

// The document as DOC.EXE in the fuzz folder; the sim's image facts from it.
void WriteDocument(const std::vector<uint8_t>& file);
const std::string& Folder();  // made once per process, removed at its end
std::string DocumentPath();   // host path of DOC.EXE
void WriteFile(const std::string& host_path, const std::vector<uint8_t>& bytes);

// What an earlier input left in the core's globals, which a DOS program
// would find zeroed at its start.
void ClearCoreState();

// Turns the tighter checks on for the run that follows: every heap block is
// its own region (a gap behind it), and no write may reach the adapter
// windows except inside the cells that the drawing operation running now
// was asked to draw.
void StartChecks();

[[noreturn]] void Fail(const char* what, const sim::Outcome* out = nullptr);

// Pixel rows of the current adapter kind (its mode), for the limits.
int ModeRows();

}  // namespace fuzz
