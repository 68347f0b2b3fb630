// char_frequency.h — how common a character is in Chinese text, from
// Debian's word lists (see char_frequency.py): the order that decides
// between characters a font draws alike, and among near matches. Host side
// only.
#pragma once

namespace recovery {

// UTF-8: typed punctuation, then characters from the most common down.
extern const char kCharsByFrequency[];

// 0 for the most common character, growing; -1 for one not in the list.
int FrequencyRank(char32_t c);

}  // namespace recovery
