// volume_names.cpp — the names of a work's volumes beside its menu: makedoc
// writes them so, the menu runs them so on DOS, and the tools that take a
// menu for its volumes find them so. Host side only.
#include "docfile/docfile.h"

namespace docfile {

std::vector<std::string> VolumeNames(const std::string& menu_path, size_t count) {
  size_t slash = menu_path.rfind('/');
  std::string folder = slash == std::string::npos ? "" : menu_path.substr(0, slash + 1);
  std::string name = menu_path.substr(folder.size());
  size_t dot = name.rfind('.');
  std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  std::string ext = base.size() == name.size() ? ".EXE" : name.substr(base.size());
  size_t digits = std::to_string(count).size();
  if (base.size() + digits > 8) base.resize(8 - digits);
  std::vector<std::string> names;
  for (size_t k = 1; k <= count; ++k) names.push_back(folder + base + std::to_string(k) + ext);
  return names;
}

std::vector<std::string> VolumesOfMenu(const std::string& menu_path, const Document& menu) {
  return VolumeNames(menu_path, SplitLines(menu).lines.size());
}

}  // namespace docfile
