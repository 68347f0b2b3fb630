// context.cpp — each glyph's choices weighed, round after round, by the
// likelihood of the pairs each makes with what its neighbours may be (as
// likely as their chances make them), under the word list that best fits
// the document's readings so far (a text is simplified or traditional).
#include "recovery/context.h"

#include <algorithm>
#include <cmath>

#include "recovery/parallel.h"

namespace recovery {
namespace {

// A nat of context weighs this much likeness: enough for the words around
// a glyph to choose between near matches, too little to outweigh a clearly
// better shape.
constexpr double kLikenessOfANat = 0.01;
constexpr int kRounds = 4;
// The rounds after which the lists' shares are fitted to the readings.
constexpr int kFittedRounds = 2;
constexpr int kFitSteps = 20;
// A neighbour's choice with less chance than this counts for nothing.
constexpr double kNegligible = 1e-3;

using Options = std::vector<std::pair<char32_t, double>>;  // character, chance

struct Model {
  const WordPairs& words;
  std::vector<double> shares;  // of each list
  double Pair(char32_t a, char32_t b) const {
    double p = 0;
    for (size_t i = 0; i < shares.size(); ++i) p += shares[i] * words.Next(i, a, b);
    return p;
  }
};

// What each glyph may be, with its chance: a known one is its character.
std::vector<Options> OptionsOf(const std::vector<char32_t>& known,
                               const std::vector<std::vector<Choice>>& choices) {
  std::vector<Options> options(known.size());
  for (size_t g = 0; g < known.size(); ++g) {
    if (known[g]) options[g].push_back({known[g], 1.0});
    else
      for (const Choice& k : choices[g])
        if (k.chance >= kNegligible) options[g].push_back({k.c, k.chance});
  }
  return options;
}

// Each glyph's choices' chances from their scores.
void ChancesOf(std::vector<Choice>* choices) {
  double top = -1e300, sum = 0;
  for (const Choice& k : *choices) top = std::max(top, k.score);
  for (Choice& k : *choices) sum += k.chance = std::exp((k.score - top) / kLikenessOfANat);
  for (Choice& k : *choices) k.chance /= sum;
}

char32_t Likeliest(const Options& o) {
  auto best = std::max_element(o.begin(), o.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  return best == o.end() ? 0 : best->first;
}

// The lists' shares that make the likeliest readings likeliest: each
// list's share of the pairs those readings make (a few steps of
// expectation and maximisation).
std::vector<double> FitShares(const WordPairs& words, const Places& places,
                              const std::vector<Options>& options) {
  size_t n = words.Lists();
  std::vector<std::pair<char32_t, char32_t>> pairs;
  std::vector<double> weights;
  for (size_t g = 0; g < options.size(); ++g) {
    char32_t c = Likeliest(options[g]);
    if (!c || !places.uses[g]) continue;
    size_t alone = places.uses[g];
    for (const auto& [left, count] : places.before[g]) {
      pairs.push_back({Likeliest(options[left]), c}), weights.push_back((double)count);
      alone -= count;
    }
    if (alone) pairs.push_back({0, c}), weights.push_back((double)alone);
  }
  std::vector<double> shares(n, 1.0 / (double)n);
  double total = 0;
  for (double w : weights) total += w;
  if (total <= 0) return shares;
  std::vector<double> p(n);
  for (int step = 0; step < kFitSteps; ++step) {
    std::vector<double> sum(n, 0);
    for (size_t i = 0; i < pairs.size(); ++i) {
      double z = 0;
      for (size_t m = 0; m < n; ++m) z += p[m] = shares[m] * words.Next(m, pairs[i].first, pairs[i].second);
      for (size_t m = 0; m < n; ++m) sum[m] += weights[i] * p[m] / z;
    }
    for (size_t m = 0; m < n; ++m) shares[m] = sum[m] / total;
  }
  return shares;
}

// The context of choice c of glyph g, in nats a place: the likelihood of
// the pairs it makes with its neighbours' options against c alone.
double ContextOf(const Model& model, const Places& places, const std::vector<Options>& options,
                 size_t g, char32_t c) {
  double sum = 0;
  size_t alone = places.uses[g];
  for (const auto& [left, count] : places.before[g]) {
    double p = 0;
    for (const auto& [a, chance] : options[left]) p += chance * model.Pair(a, c);
    if (options[left].empty()) p = model.Pair(0, c);
    sum += (double)count * std::log(p);
    alone -= count;
  }
  sum += (double)alone * std::log(model.Pair(0, c));
  for (const auto& [right, count] : places.after[g]) {
    if (options[right].empty()) continue;
    double p = 0;
    for (const auto& [b, chance] : options[right]) p += chance * model.Pair(c, b);
    sum += (double)count * std::log(p);
  }
  sum -= (double)places.uses[g] * std::log(model.words.Alone(c));
  return sum / (double)std::max<size_t>(1, places.uses[g]);
}

}  // namespace

void WeighByContext(const WordPairs& words, const Places& places, const std::vector<char32_t>& known,
                    std::vector<std::vector<Choice>>* choices) {
  std::vector<std::vector<double>> base(choices->size());
  for (size_t g = 0; g < choices->size(); ++g) {
    for (const Choice& k : (*choices)[g]) base[g].push_back(k.score);
    ChancesOf(&(*choices)[g]);
  }
  if (words.Empty()) return;
  Model model{words, std::vector<double>(words.Lists(), 1.0 / (double)words.Lists())};
  for (int round = 0; round < kRounds; ++round) {
    std::vector<Options> options = OptionsOf(known, *choices);
    if (round < kFittedRounds) model.shares = FitShares(words, places, options);
    ParallelFor(choices->size(), [&](size_t g) {
      std::vector<Choice>& list = (*choices)[g];
      if (known[g] || !places.uses[g]) return;
      for (size_t k = 0; k < list.size(); ++k)
        list[k].score = base[g][k] + kLikenessOfANat * ContextOf(model, places, options, g, list[k].c);
    });
    for (std::vector<Choice>& list : *choices) ChancesOf(&list);
  }
}

}  // namespace recovery
