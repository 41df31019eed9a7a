// The program's state in the one copy of it that the in-process tests share. DOS loads the program
// anew for every run; here a test that changes this state puts it back (ProgramStateGuard), and the
// check after each test (main.cpp) fails a test that did not. The state is every variable the
// program's objects define (program_symbols.h), so a new one is guarded as soon as it is written.
#pragma once

#include <string>
#include <vector>

// Keeps the state as loaded; called once, before any test runs.
void RememberLoadedState();
// The variables that differ from the state as loaded, by name: "BoardId", "RunOptions", ...
std::vector<std::string> StateChangedSinceLoad();
// Every variable back as loaded, and no notebook installed.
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
