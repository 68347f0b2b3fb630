// docshot_main.cpp — the program docshot: built once with each version's
// viewer core (DOCSHOT_VERSION 110 or 130), and once without one as the
// front (DOCSHOT_VERSION 0) that hands over to the right one. Host side only.
#include "docshot/docshot.h"

#if DOCSHOT_VERSION
#include "menu/menu.h"

extern "C" void RunProgram();  // the viewer's whole run, from the core
#endif

int main(int argc, char** argv) {
#if DOCSHOT_VERSION
  return docshot::RunTool(argc, argv, DOCSHOT_VERSION, RunProgram, RunMenu);
#else
  return docshot::RunTool(argc, argv, 0, nullptr);
#endif
}
