// The program's variables in this test program, each with its place and size: every variable the
// program's own objects define, found by name in this executable's symbol table.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

struct ProgramVariable {
    std::string name;  // demangled, without "(anonymous namespace)::"
    void* address;
    size_t size;
};

// Those the program can write: in .data or .bss, not in what is read-only once loaded.
std::vector<ProgramVariable> ProgramVariables();
