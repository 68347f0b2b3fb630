// tool_error.cpp — formatting of error locations.
#include "errors/tool_error.h"

namespace errors {

std::string Where(const std::string& file, TextPos pos) {
  std::string where = file;
  if (pos.line > 0) where += ":" + std::to_string(pos.line);
  // A column counts only with a line: {12, 5} gives "file:12:5", {12, 0} gives "file:12", and {0,
  // 5} gives the file alone.
  if (pos.line > 0 && pos.column > 0) where += ":" + std::to_string(pos.column);
  return where;
}

ToolError::ToolError(const std::string& file, TextPos pos, const std::string& message)
    : cli::Error(Where(file, pos), message), pos_(pos) {}

}  // namespace errors
