// program.cpp — the menu as the DOS program: the run-time's start calls
// ProgramMain. The host runs MenuMain itself (the viewer's ProgramMain
// lives in the same host library). DOS target only.
#include "menu/menu.h"

void ProgramMain() { MenuMain(); }
