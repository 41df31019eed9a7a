// A reason's catalogue text, made fit for one line of a report.
#include "base/messages.h"
#include "tools/fleet/fleet_report.h"

std::string ReasonText(uint16_t reason)
{
    if (reason >= MessageCount) return "(no such message in this catalogue)";
    std::string text;
    for (const char* c = MessageText(reason); *c != '\0'; ++c)
        if (*c >= ' ' || !text.empty()) text += *c >= ' ' ? *c : ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

const char* SeverityName(Severity severity)
{
    static const char* const Names[] = {"failed", "restored", "refused", "fine"};  // by Severity
    return Names[size_t(severity)];
}
