// The call log as short readable lines, for tests and the demo.
#pragma once

#include <string>
#include <vector>

#include "sim/sim_bus.h"

// The lines themselves: sim/log_line.h.
std::string DescribeLogEntry(const LogEntry& entry);
std::vector<std::string> DescribeLog(const std::vector<LogEntry>& log);
