// makedoc_main.cpp — the makedoc program: converts a text file into a DOS
// document executable. All of the work lies in the makedoc library.
#include <iostream>
#include <string>
#include <vector>

#include "makedoc/makedoc.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return makedoc::RunMakedoc(args, std::cout, std::cerr);
}
