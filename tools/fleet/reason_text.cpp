// A reason's catalogue text, made fit for one line of a report.
#include "base/enum_table.h"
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

namespace {

constexpr EnumEntry<Severity, const char*> SeverityNames[] = {
    {Severity::Failed, "failed"},
    {Severity::Restored, "restored"},
    {Severity::RefusedNeedingAHand, "refused"},
    {Severity::Fine, "fine"},
};
static_assert(CoversInOrder(SeverityNames, Severity::Failed, Severity::Fine), "a name for each severity, in its order");

}  // namespace

const char* SeverityName(Severity severity) { return SeverityNames[size_t(severity)].value; }
