// The call log as short readable lines.
#include "platform/host/log_text.h"

#include <cstdio>

namespace {

void DescribeKeyboard(const LogEntry& entry, char* line, size_t size)
{
    const unsigned code = entry.b & 0xFFFF;
    const bool none = (entry.b & LogKeyNone) != 0;
    if (entry.a == 0x05) std::snprintf(line, size, "int16 05 %04X%s", code, none ? " lost" : "");
    else if (none) std::snprintf(line, size, "int16 %02X -> none", entry.a);
    else std::snprintf(line, size, "int16 %02X -> %04X", entry.a, code);
}

struct FlashCommandName {
    uint16_t command;
    const char* name;
};

const FlashCommandName FlashCommandNames[] = {{0, "info"}, {2, "read"}, {3, "write"}};

void DescribeFlashCommand(const LogEntry& entry, char* line, size_t size)
{
    for (const FlashCommandName& known : FlashCommandNames) {
        if (known.command != entry.a) continue;
        std::snprintf(line, size, "flash %s %08X", known.name, entry.b);
        return;
    }
    std::snprintf(line, size, "flash command %u %08X", entry.a, entry.b);
}

}  // namespace

std::string DescribeLogEntry(const LogEntry& entry)
{
    char line[64];
    switch (entry.kind) {
    case LogFirmwareCall: std::snprintf(line, sizeof line, "int15 %04X ebx=%08X", entry.a, entry.b); break;
    case LogInterrupt: std::snprintf(line, sizeof line, "int %02X eax=%08X", entry.a, entry.b); break;
    case LogPortOut: std::snprintf(line, sizeof line, "out %X %02X", entry.a, entry.b); break;
    case LogPortIn: std::snprintf(line, sizeof line, "in %X %02X", entry.a, entry.b); break;
    case LogFlatMode: std::snprintf(line, sizeof line, "flat %s", entry.b ? "on" : "off"); break;
    case LogAllocate: std::snprintf(line, sizeof line, "alloc %u %04X", entry.b, entry.a); break;
    case LogFree: std::snprintf(line, sizeof line, "free %04X", entry.a); break;
    case LogExit: std::snprintf(line, sizeof line, "exit %u", entry.b); break;
    case LogHookVector: std::snprintf(line, sizeof line, "hook %02X", entry.a); break;
    case LogWaitForever: std::snprintf(line, sizeof line, "wait forever"); break;
    case LogKeyboard: DescribeKeyboard(entry, line, sizeof line); break;
    case LogPowerDown: std::snprintf(line, sizeof line, "power %s", entry.b == PowerDownCycle ? "cycle" : "off"); break;
    case LogOutput: std::snprintf(line, sizeof line, "stdout %u", entry.a); break;
    case LogFlashCommand: DescribeFlashCommand(entry, line, sizeof line); break;
    default: std::snprintf(line, sizeof line, "kind %u", entry.kind); break;
    }
    return line;
}

std::vector<std::string> DescribeLog(const std::vector<LogEntry>& log)
{
    std::vector<std::string> lines;
    lines.reserve(log.size());
    for (const LogEntry& entry : log) lines.push_back(DescribeLogEntry(entry));
    return lines;
}
