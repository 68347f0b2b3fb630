// chapters.h — which lines of a text are chapter headings, where --split
// prefers to cut and by which the menu of the volumes lists them.
#pragma once
#include <string>
#include <vector>

#include "makedoc/line_layout.h"

namespace makedoc {

// The rule the README states: a line that begins (after blanks) with 第
// and a number and one of 回 章 卷 节 節 部 篇 集 册 冊 折 幕 (第十二回, 第三章),
// with 卷 and a number (卷二), or with CHAPTER, Chapter, BOOK, Book, PART or
// Part, blanks and a number in digits or Roman numerals (CHAPTER 3). Numbers
// in ASCII or fullwidth digits or in Chinese numerals.
extern const char* const kChapterPattern;

// One flag a line: whether it matches `pattern` (an ICU regular expression,
// searched in the line; empty: kChapterPattern). Throws ToolError for a
// pattern ICU cannot compile, naming where.
std::vector<bool> FindHeadings(const std::vector<DocumentLine>& lines, const std::string& pattern);

}  // namespace makedoc
