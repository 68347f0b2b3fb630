// doctext_main.cpp — the doctext program: the text of a document
// executable back out. All of the work lies in the doctext library.
#include <iostream>

#include "doctext/doctext.h"

int main(int argc, char** argv) {
  return doctext::RunDoctext(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
