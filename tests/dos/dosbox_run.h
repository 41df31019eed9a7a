// Runs a DOS program in DOSBox, headless and time-bounded, and hands back its output, exit code and drive C:.
#pragma once

#include <map>
#include <string>
#include <vector>

struct DosFile {
    std::string name;  // 8.3 name on drive C:
    std::string bytes;
};

struct DosboxJob {
    std::string program;              // host path; copied to C: under its own name, upper case
    std::string arguments;            // the command tail after the program's name
    std::vector<DosFile> files;       // placed on C: beside the program
    std::vector<std::string> before;  // DOS commands run first, such as a resident simulator
    std::vector<std::string> config;  // extra dosbox.conf lines, such as "[cpu]", "cputype=386"
    int timeoutSeconds = 60;
    // DOSBox is ended as soon as this file on C: holds one of `stopTexts`: the machine went down
    // and the program waits for ever, as it must.
    std::string watchFile;
    std::vector<std::string> stopTexts;
};

struct DosboxResult {
    std::string output;                        // the program's standard output, redirected to a file
    int exitCode = -1;                         // its errorlevel; -1 when it never ended
    bool timedOut = false;                     // DOSBox was killed at the time-out
    std::string stoppedOn;                     // the stop text that ended DOSBox, else ""
    std::map<std::string, std::string> drive;  // every file on C: after the run, by upper-case name
    std::string log;                           // what DOSBox itself printed, for failure messages
};

DosboxResult RunInDosbox(const DosboxJob& job);
