// What the image targets share: the small notebook started as start-up leaves it, a scratch folder
// for the program's files, and the folder entered while the program runs.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "sim/machine_profile.h"

// The notebook of image_notebook.h, with `more` profile lines.
MachineProfile ImageNotebookProfile(const char* more = "");

// A folder of its own for the program's files, removed with them when the fuzzer ends.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& Path() const { return path_; }
    // Writes NAME in the folder; the folder removes it at its end.
    void Write(const char* name, const uint8_t* data, size_t size);

private:
    std::string path_;
    std::vector<std::string> files_;
};

// The program opens its files in the current folder; libFuzzer's own paths are relative to the
// folder it started in, so the run returns there before libFuzzer goes on.
class InFolder {
public:
    explicit InFolder(const std::string& path);
    ~InFolder();
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int previous_;
};

// What start-up does before a mode runs, on a fresh notebook whose flash holds the running BIOS.
void StartNotebook(const MachineProfile& profile, const std::vector<uint8_t>& running);

bool Terminated(const char* text, size_t size);
