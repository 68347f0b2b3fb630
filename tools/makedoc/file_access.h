// file_access.h — reading input files, telling whether two paths name the
// same file, and finding the viewer stub that a document is built on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace makedoc {

// The whole file (standard input for "-"), at most files::kInputCap bytes;
// throws ToolError naming it when it cannot be read.
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// True when both paths exist and are one file (same device and inode), so
// that hard links and other spellings of a path are caught too.
bool IsSameFile(const std::string& a, const std::string& b);

// The stub of a viewer version: `explicit_path` when given, else the first
// that exists of ../dos/viewstubNNN.exe beside the running program and
// viewstubNNN.exe in the build's stub folder. Throws ToolError listing the
// places tried.
std::string FindStub(int version, const std::string& explicit_path);
// The same search for any of the build's DOS programs (viewstub130.exe,
// menu130.exe, ...).
std::string FindDosProgram(const std::string& name);

}  // namespace makedoc
