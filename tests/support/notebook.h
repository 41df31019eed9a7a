// Test helpers: notebooks described by profile lines, runs of the whole program, log filters.
#pragma once

#include <string>
#include <vector>

#include "platform/host/run_quorin.h"
#include "sim/machine_profile.h"

// The default notebook with `lines` ("key = value") applied; a bad line fails the test.
MachineProfile ProfileWith(const std::vector<std::string>& lines);

QuorinRun RunOn(const std::vector<std::string>& profileLines, const std::vector<std::string>& arguments);

// The log as text lines, optionally only the lines that start with one of `prefixes`.
std::vector<std::string> LogLines(const QuorinRun& run, const std::vector<std::string>& prefixes = {});

// Console lines joined with DOS line ends, as the program prints them.
std::string DosText(const std::vector<std::string>& lines);

// Lines exactly as the usage text prints them.
std::string UsageText();

// Installs a fresh notebook in this process for tests of single operations (flat mode on).
void InstallTestNotebook(const std::vector<std::string>& profileLines);
