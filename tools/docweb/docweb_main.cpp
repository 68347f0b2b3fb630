// docweb_main.cpp — the program docweb: built once with each version's
// viewer core (DOCWEB_VERSION 110 or 130), which checks that the viewer
// shows a page before it writes one, and once without a core as the front
// (DOCWEB_VERSION 0) that hands over to the right one. The browser build's
// files lie in DOCWEB_ASSET_DIR. Host side.
#include "docweb/docweb.h"

#if DOCWEB_VERSION
extern "C" void RunProgram();  // the viewer's whole run, from the core
#endif

int main(int argc, char** argv) {
#if DOCWEB_VERSION
  return docweb::RunTool(argc, argv, DOCWEB_ASSET_DIR, DOCWEB_VERSION, RunProgram);
#else
  return docweb::RunTool(argc, argv, DOCWEB_ASSET_DIR, 0, nullptr);
#endif
}
