// look_alikes.cpp — groups of equal bitmaps, found by a hash of each.
#include "recovery/look_alikes.h"

#include <algorithm>
#include <unordered_map>

namespace recovery {

// Groups references by equal bitmap and answers from those groups which characters share a
// drawing. The order of refs passes through ByBitmap into each group, so a position in a group is
// a rank of preference.
size_t BitsHash::operator()(const Bits& b) const {
  uint64_t h = 0;
  for (uint64_t w : b.w) h = (h ^ w) * 0x100000001B3ull;
  // Multiplying carries bits only upwards, so the shift brings high ones back down.
  return (size_t)(h ^ (h >> 29));
}

namespace {

// For each bitmap, the indices of the references that draw it, in order.
std::unordered_map<Bits, std::vector<size_t>, BitsHash> ByBitmap(const std::vector<Reference>& refs) {
  std::unordered_map<Bits, std::vector<size_t>, BitsHash> by;
  for (size_t i = 0; i < refs.size(); ++i) by[refs[i].bits].push_back(i);
  return by;
}

}  // namespace

LookAlikes::LookAlikes(const std::vector<Reference>& refs) {
  for (const auto& [bits, ids] : ByBitmap(refs)) {
    if (ids.size() < 2) continue;
    std::vector<char32_t> group;
    for (size_t i : ids) {
      if (place_.count(refs[i].c)) continue;  // the first drawing of a character counts
      // Both indices are taken before the pushes below, so they name the slots about to be filled.
      place_[refs[i].c] = {groups_.size(), group.size()};
      group.push_back(refs[i].c);
    }
    by_bits_[bits] = groups_.size();
    groups_.push_back(std::move(group));
  }
}

std::vector<char32_t> LookAlikes::PreferredTo(char32_t c) const {
  auto found = place_.find(c);
  if (found == place_.end()) return {};
  const std::vector<char32_t>& group = groups_[found->second.first];
  return std::vector<char32_t>(group.begin(), group.begin() + (long)found->second.second);
}

std::vector<char32_t> LookAlikes::Twins(const Bits& bits) const {
  // A group can hold fewer than two characters, as repeated ones are skipped, hence the size test.
  auto found = by_bits_.find(bits);
  if (found == by_bits_.end() || groups_[found->second].size() < 2) return {};
  return groups_[found->second];
}

// Cut first, then sort: twins U+4E8C, U+4E00, U+4E09 with two bitmaps give U+4E00, U+4E8C.
std::vector<char32_t> TieOrder(const std::vector<char32_t>& twins, size_t bitmaps) {
  std::vector<char32_t> chosen(twins.begin(), twins.begin() + (long)std::min(bitmaps, twins.size()));
  std::sort(chosen.begin(), chosen.end());
  return chosen;
}

std::vector<Reference> DrawnAlike(const std::vector<Reference>& refs) {
  std::unordered_map<Bits, std::vector<size_t>, BitsHash> by = ByBitmap(refs);
  std::vector<Reference> alike;
  // Walking refs, not the map, keeps the order of preference.
  for (size_t i = 0; i < refs.size(); ++i)
    if (by[refs[i].bits].size() > 1) alike.push_back(refs[i]);
  return alike;
}

}  // namespace recovery
