// host_support.h — what the host targets share: files in a folder of the
// fuzz process (in memory where there is a tmpfs), and a failure that
// names the target and stops the run.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

namespace fuzz {

// `name` in the process's own folder, made once and removed at its end.
std::string HostPath(const std::string& name);
// That folder as the process's temporary folder (TMPDIR): what the tools
// make there per input (the simulated PC's private drives) stays in memory.
void KeepTemporaryFilesInHostFolder();
void WriteHostFile(const std::string& path, const std::vector<uint8_t>& bytes);

// makedoc keeps every line's characters in one store for the whole of its
// run (one text a process) and never takes them out; a target runs it once
// an input, so it empties the store before each (no line of the last input
// is left then), or the store would grow by every input's text.
void ForgetLineChars();

[[noreturn]] void HostFail(const char* target, const std::string& what);

}  // namespace fuzz
