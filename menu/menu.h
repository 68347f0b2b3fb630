// menu.h — the menu of a work's volumes: a document executable whose text
// is the table of contents, one line a volume, the menu program in front of
// it instead of a viewer. It lists the entries with a selection bar and runs
// the chosen volume, NAME1.EXE, NAME2.EXE, ... beside its own NAME.EXE, as a
// child program. Core (both targets); built from the same platform, payload
// and display code as the viewers, for one version at a time.
#pragma once
#include <stdint.h>

#include "platform/platform.h"
#include "viewer/keys.h"

// The entries (entries.cpp): the payload's text, its lines the volumes'
// entries in order.
extern int16_t EntryCount;
void ReadEntries();                 // loads the payload and counts its lines
FarPtr EntryAt(int16_t k);          // first byte of entry k, 1 to EntryCount
FarPtr NextEntry(FarPtr entry);     // the entry behind it (EntryAt(k + 1))

// The screen (screen.cpp): entries MenuTop to MenuTop + MenuRows - 1 in the text
// rows, the one under the bar inverted, the status line below them.
extern int16_t MenuRows;
extern int16_t MenuChoice;  // entry under the bar, 1 to EntryCount (1 when none)
extern int16_t MenuTop;     // entry in text row 0
// C names: the fuzzers wrap them to hold their writes to the screen.
extern "C" void DrawMenu();            // the whole screen afresh
extern "C" void MoveBar(int16_t choice);  // the bar to `choice`, paging as needed
// A message of one or two lines over the page until a key is pressed,
// then the page again.
extern "C" void ShowMessage(const char* first, const char* second);
// The choice after a navigation key (Up, Down, PgUp, PgDn, Home, End);
// any other key leaves it.
int16_t ChoiceAfter(uint16_t key, int16_t choice, int16_t count, int16_t rows);

// Running a volume (volume_run.cpp): checks that entry k's volume is there
// and fits in the memory the menu leaves, gives its payload's memory back,
// runs it with the menu's adapter switch, and comes back.
void RunVolume(int16_t k);
// "C:\BOOKS\NOTES.EXE" and 3 give "C:\BOOKS\NOTES3.EXE": the base cut as
// makedoc cuts it, so that with the digits of the last volume it keeps to
// eight characters. False when the menu's own path is unknown or too long.
bool VolumePath(int16_t k, int16_t count, char* path, uint16_t room);

// The program: start-up in the version's order, the key loop, the end.
void MenuMain();
// The whole run, as RunProgram is the viewer's: what the simulated PC runs.
void RunMenu();
// `text` copied to `out`, a NUL behind it, as far as `end` leaves room;
// returns where the NUL lies.
char* Append(char* out, const char* text, char* end);
uint16_t TextLength(const char* text);
