// docweb_main.cpp — the docweb program: writes a document executable as a
// web page. The browser build's files lie in DOCWEB_ASSET_DIR. Host side.
#include "docweb/docweb.h"

int main(int argc, char** argv) { return docweb::RunTool(argc, argv, DOCWEB_ASSET_DIR); }
