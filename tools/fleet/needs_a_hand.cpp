// The refusals decided by the image's rules, in one table; every other refusal needs a person.
#include "tools/fleet/needs_a_hand.h"

#include "base/messages.h"

namespace {

// A refusal's reason is the first line of what Quorin said.
const MessageId RuleRefusals[] = {
    MsgOlderImage,           // the image is older than the running BIOS
    MsgIncompatibleVersion,  // the upgrade path asks for another version first
    MsgNewerMachinesOnly,    // a board or machine generation this Quorin does not serve
    MsgOneWay1,              // declined at the one-way warning
    MsgKeyMismatch1,         // declined at the signature key warning
};

}  // namespace

bool RefusedByARule(uint16_t reason)
{
    for (MessageId rule : RuleRefusals)
        if (reason == rule) return true;
    return false;
}

Severity SeverityOf(const RunRecord& record)
{
    switch (record.outcome) {
    case Outcome::Updated: return Severity::Fine;
    case Outcome::Refused: return RefusedByARule(record.reason) ? Severity::Fine : Severity::RefusedNeedingAHand;
    case Outcome::Restored: return Severity::Restored;
    case Outcome::Failed: return Severity::Failed;
    }
    return Severity::Failed;
}
