// The call log as short readable lines, for tests and the demo.
#pragma once

#include <string>
#include <vector>

#include "sim/sim_bus.h"

// "int15 E822 ebx=0000000A", "out 72 F1", "in 61 21", "flat on", "alloc 65536 2000",
// "free 2000", "exit 1", "hook 23", "int 16 eax=00001000".
std::string DescribeLogEntry(const LogEntry& entry);
std::vector<std::string> DescribeLog(const std::vector<LogEntry>& log);
