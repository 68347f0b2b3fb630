// text_checks.h — inside docfile: the checks of a document's text that
// ReadDocument lists as problems. Host side only.
#pragma once
#include <string>
#include <vector>

#include "docfile/docfile.h"

namespace docfile {

void NoteTextProblems(const Document& doc, std::vector<std::string>* problems);

}  // namespace docfile
