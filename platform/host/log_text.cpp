// The call log as short readable lines.
#include "platform/host/log_text.h"

#include "sim/log_line.h"

// Each entry is formatted into a stack buffer and copied out by the length FormatLogLine returns,
// so no terminator is needed; log order is kept.
std::string DescribeLogEntry(const LogEntry& entry)
{
    char line[LogLineSize];
    const uint8_t length = FormatLogLine(entry, line);
    return std::string(line, length);
}

std::vector<std::string> DescribeLog(const std::vector<LogEntry>& log)
{
    std::vector<std::string> lines;
    lines.reserve(log.size());
    for (const LogEntry& entry : log) lines.push_back(DescribeLogEntry(entry));
    return lines;
}
