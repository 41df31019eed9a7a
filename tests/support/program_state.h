// The program's state in the one copy of it that the in-process tests share. DOS loads the program
// anew for every run; here a test that changes this state puts it back (ProgramStateGuard), and the
// check after each test (main.cpp) fails a test that did not.
#pragma once

#include <string>
#include <vector>

// Messages 27, 41 and 42 as loaded: the program writes the percentage and the versions in place.
void RestoreCatalogueTexts();

// Keeps the state as loaded; called once, before any test runs.
void RememberLoadedState();
// What differs from the state as loaded: "RunOptions", "ProgressBox", "message 41", ...
std::vector<std::string> StateChangedSinceLoad();
// Everything back as loaded: the records, the catalogue, the status line's override, the screen's
// cursors, and no notebook installed.
void RestoreLoadedState();

// First in a test that changes the program's state, or a member of its fixture: puts the program back
// as loaded when the test ends, however it ends.
class ProgramStateGuard {
public:
    ProgramStateGuard() = default;
    ~ProgramStateGuard() { RestoreLoadedState(); }
    ProgramStateGuard(const ProgramStateGuard&) = delete;
    ProgramStateGuard& operator=(const ProgramStateGuard&) = delete;
};
