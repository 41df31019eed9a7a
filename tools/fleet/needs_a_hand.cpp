// The refusals decided by the image's rules, and the rule for the rest: every other refusal, every
// failure and a CMOS reset the firmware refused need a person.
#include "tools/fleet/needs_a_hand.h"

#include "base/messages.h"

namespace {

const RunReason RuleReasons[] = {
    ReasonOlderImage,            // the image is older than the running BIOS
    ReasonFirmwareRefusedOlder,  // the firmware said the same while it was written
    ReasonUpgradePath,           // the upgrade path asks for another version first
    ReasonUnsupportedBoard,      // a board this Quorin does not serve
    ReasonOutsideFlash,          // a microcode area this flash does not have
};

// Q1 named a refusal by the first line Quorin showed; declined warnings were refusals then.
const MessageId Q1RuleMessages[] = {MsgOlderImage, MsgIncompatibleVersion, MsgNewerMachinesOnly, MsgOneWay1,
                                    MsgKeyMismatch1};

template <typename Item, size_t Count>
bool Among(Item item, const Item (&list)[Count])
{
    for (Item listed : list)
        if (listed == item) return true;
    return false;
}

}  // namespace

bool RefusedByARule(const RunRecord& record)
{
    if (record.version == "Q1") return Among(MessageId(record.message), Q1RuleMessages);
    return Among(record.reason, RuleReasons);
}

Severity SeverityOf(const RunRecord& record)
{
    switch (record.outcome) {
    case OutcomeFailed: return Severity::Failed;
    case OutcomeRestored: return Severity::Restored;
    case OutcomeRefused:
        if (!RefusedByARule(record)) return Severity::RefusedNeedingAHand;
        break;
    case OutcomeUpdated:
    case OutcomeDeclined:
    case OutcomeNoUpdate: break;
    }
    return record.cmos == CmosResetFailed ? Severity::CmosResetFailed : Severity::Fine;
}
