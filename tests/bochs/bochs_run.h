// Boots a floppy image in Bochs on a private Xvfb, time-bounded, and hands back what the guest wrote to
// port E9h.
#pragma once

#include <string>

// The processor Bochs models: what CPUID names as its maker.
enum class BochsCpu { Intel, Amd };

struct BochsJob {
    std::string bootImage;  // host path: a boot sector and what it loads; padded here to a 1.44 MB floppy
    int timeoutSeconds = 60;
    std::string romImage = "/usr/share/bochs/BIOS-bochs-latest";  // mapped so that it ends at 4 GB
    BochsCpu cpu = BochsCpu::Amd;
};

struct BochsResult {
    std::string output;  // Bochs's standard output: its banner and debugger lines, and the bytes sent to port E9h
    bool timedOut = false;
    double seconds = 0;  // wall time of Bochs itself, Xvfb's start not included
    std::string log;     // Bochs's log file and standard error, for failure messages
};

BochsResult RunInBochs(const BochsJob& job);
