// The call log as short readable lines, for tests and the demo.
#pragma once

#include <string>
#include <vector>

#include "sim/sim_bus.h"

// "int15 E822 ebx=0000000A", "out 72 F1", "in 61 21", "flat on", "alloc 65536 2000",
// "free 2000", "exit 1", "hook 23", "int 10 eax=00000E41", "wait forever",
// "int16 10 -> 4400", "int16 11 -> 1C0D", "int16 11 -> none", "int16 05 011B", "int16 05 011B lost",
// "power cycle", "power off", "stdout 42" (bytes written). The virtual time is in LogEntry::ms.
std::string DescribeLogEntry(const LogEntry& entry);
std::vector<std::string> DescribeLog(const std::vector<LogEntry>& log);
