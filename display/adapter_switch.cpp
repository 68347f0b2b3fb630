// adapter_switch.cpp — the adapter the first command-line argument names:
// the letters of kAdapters (/V, /E, /C or /H) in either case. The viewers and the menu read it alike.
// Core (both targets).
#include "display/display.h"

namespace {

// The switch letters of kAdapters (platform/adapters.h), made at compile
// time so that the program holds only the letters and kinds.
struct AdapterSwitch {
  char letter;  // upper case
  int16_t kind;
};
struct AdapterSwitches {
  AdapterSwitch of[kAdapterCount];
};
constexpr AdapterSwitches MakeSwitches() {
  AdapterSwitches s{};
  for (int i = 0; i < kAdapterCount; ++i) s.of[i] = AdapterSwitch{kAdapters[i].letter, kAdapters[i].kind};
  return s;
}
constexpr AdapterSwitches kSwitches = MakeSwitches();

}  // namespace

// The whole argument must be the switch: "/V" counts, "/VGA" and "-V" do
// not. 1.10 compares the letter with both cases, 1.30 upper-cases the first
// ten characters first; either way a letter counts in both cases, and only
// the first three characters decide.
int16_t SwitchedAdapter() {
  const char* arg = FirstArgument();
  char letter = arg[1];
  if (arg[0] != '/' || letter == 0 || arg[2] != 0) return kAdapterNone;
  if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
  for (const AdapterSwitch& s : kSwitches.of)
    if (letter == s.letter) return s.kind;
  return kAdapterNone;
}
