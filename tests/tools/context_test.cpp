// context_test.cpp — the character model of the word lists and the choice
// among a glyph's near matches by its neighbours: pairs inside words are
// likelier than pairs across two words, which are likelier than pairs text
// never holds; a neighbour's word outweighs a slightly better shape, and
// the list the document's words come from is the one that counts.
#include <gtest/gtest.h>

#include "recovery/context.h"
#include "recovery/word_pairs.h"
#include "tool_test_support.h"

namespace {

using recovery::Choice;
using recovery::Places;
using recovery::WeighByContext;
using recovery::WordPairs;

// jieba's form (word, count, part of speech) and rime-essay's (word, TAB,
// weight); a word of no weight counts for nothing.
struct Lists {
  tooltest::ScratchDir dir;
  WordPairs words{{Write("simplified", "中国 50 ns\n国家 30 n\n这是 40 r\n的 200 uj\n人 80 n\n"),
                   Write("traditional", "這是\t40\n中國\t50\n國家\t30\n的\t200\n空\t0\n")}};
  std::string Write(const std::string& name, const std::string& text) {
    tooltest::WriteText(dir.Path(name), text);
    return dir.Path(name);
  }
};

TEST(WordPairsTest, PairsInsideWordsAcrossWordsAndNever) {
  Lists l;
  ASSERT_EQ(l.words.Lists(), 2u);
  const WordPairs& w = l.words;
  EXPECT_GT(w.Next(0, U'中', U'国'), 10 * w.Next(0, U'中', U'的'));  // inside 中国
  EXPECT_GT(w.Next(0, U'国', U'的'), 10 * w.Next(0, U'中', U'的'));  // 国 ends words, 中 never
  EXPECT_GT(w.Next(0, U'中', U'的'), 0);                            // unlikely, not impossible
  EXPECT_GT(w.Next(1, U'中', U'國'), 10 * w.Next(0, U'中', U'國'));  // each list its own model
  // A mark no word holds comes between words: after one's end, or first.
  EXPECT_GT(w.Next(0, U'国', U'，'), 10 * w.Next(0, U'中', U'，'));
  EXPECT_GT(w.Next(0, 0, U'，'), w.Next(0, 0, U'？'));  // the commoner mark
  EXPECT_GT(w.Alone(U'的'), w.Alone(U'人'));
}

TEST(WordPairsTest, NoListsNoModel) {
  WordPairs none({"/nonexistent/words.txt"});
  EXPECT_TRUE(none.Empty());
}

// A glyph read among two near matches, its neighbours known: the table of
// what the context makes of it.
TEST(ContextTest, NeighboursChooseAmongNearMatches) {
  Lists l;
  struct Case {
    const char* what;
    std::vector<char32_t> known;  // 0: the glyph read by context
    char32_t first, second;       // its choices, the first slightly more alike
    char32_t expected;
  } cases[] = {
      {"the word wins over a slightly better shape", {U'中', 0}, U'围', U'国', U'国'},
      {"without a word the better shape stays", {U'人', 0}, U'围', U'国', U'围'},
      {"the word after counts too", {0, U'家'}, U'围', U'国', U'国'},
      // the others' words are traditional: 這 rather than 这
      {"the document's list counts", {U'中', U'國', U'國', U'家', 0, U'是'}, U'这', U'這', U'這'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t n = c.known.size();
    Places places{std::vector<std::map<size_t, size_t>>(n), std::vector<std::map<size_t, size_t>>(n),
                  std::vector<size_t>(n, 1)};
    for (size_t g = 1; g < n; ++g) places.before[g][g - 1] = 1, places.after[g - 1][g] = 1;
    std::vector<std::vector<Choice>> choices(n);
    size_t read = 0;
    for (size_t g = 0; g < n; ++g)
      if (!c.known[g]) read = g, choices[g] = {Choice{0.803, 0.803, c.first}, Choice{0.80, 0.80, c.second}};
    WeighByContext(l.words, places, c.known, &choices);
    const std::vector<Choice>& got = choices[read];
    EXPECT_EQ(got[0].chance > got[1].chance ? got[0].c : got[1].c, c.expected);
    EXPECT_NEAR(got[0].chance + got[1].chance, 1.0, 1e-9);
  }
}

}  // namespace
