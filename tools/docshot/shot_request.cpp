// shot_request.cpp — what the options ask of a run: the version to run and
// the run itself, handed to host/pcrun. Host side only.
#include "docshot/docshot.h"

namespace docshot {

Shot TakeShot(const Options& options, const std::function<void()>& program,
              const std::function<void(const sim::Picture&)>& on_page) {
  pcrun::RunRequest request{options.adapter, options.keys, options.dos_path, options.input,
                            options.saved_copy};
  return pcrun::TakeShot(request, program, on_page);
}

int ChooseVersion(const Options& options, const DocumentFacts& facts) {
  if (options.version) return options.version;
  if (facts.version) return facts.version;
  throw ShotError(options.input +
                  ": not a document executable (its stub names no version; "
                  "give --version 110 or 130)");
}

}  // namespace docshot
