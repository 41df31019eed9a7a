// What a reason says, for one line of a report: a sentence of its own for each reason of the record
// Quorin writes now, the catalogue's text of the message Q1 named.
#include "base/enum_table.h"
#include "base/messages.h"
#include "tools/fleet/fleet_report.h"

namespace {

// Gives the words for a run's reason and severity that the reports print. A Q1 record is explained
// by its message number and the message catalogue, any other by its reason, which indexes the
// tables directly. Each lookup exists for a full RunRecord and for the shorter RunBrief, and the
// two must choose alike, or one run would read differently in different places of a report.
constexpr EnumEntry<RunReason, const char*> ReasonSentences[] = {
    {ReasonNone, ""},
    {ReasonUsage, "a switch Quorin does not know (it showed its usage)"},
    {ReasonProtectedMode, "the machine runs in protected or virtual-8086 mode"},
    {ReasonUnsupportedBoard, "this Quorin does not serve the board"},
    {ReasonPasswordFileMissing, "the password file /P names cannot be opened"},
    {ReasonPasswordFileRefused, "the firmware refused the password in the /P file"},
    {ReasonNotEnoughMemory, "not enough DOS memory"},
    {ReasonNoFlashSize, "the firmware gave no usable flash size"},
    {ReasonOnBattery, "on battery: the update needs AC power"},
    {ReasonPasswordNotGiven, "the setup password was not given"},
    {ReasonFileNotFound, "the image file the firmware names (or MCU.BIN) is missing or not this BIOS's"},
    {ReasonUpgradePath, "another BIOS version must be installed first"},
    {ReasonFileUnreadable, "the file is short or cannot be read"},
    {ReasonFileChanged, "the file changed between its check and its loading"},
    {ReasonFileDamaged, "the file does not match the key's checksum list"},
    {ReasonFlashReadsDiffer, "the current BIOS read differently each time"},
    {ReasonFlashUnreadable, "the current BIOS could not be read"},
    {ReasonOlderImage, "the image is older than the running BIOS allows"},
    {ReasonOutsideFlash, "the microcode area lies beyond this flash"},
    {ReasonAntiTheftDeclined, "declined at the anti-theft warning"},
    {ReasonKeyWarningDeclined, "declined at the signature key warning"},
    {ReasonOneWayDeclined, "declined at the one-way warning"},
    {ReasonConfirmationDeclined, "declined at the confirmation"},
    {ReasonMenuLeft, "the full screen was left without an update"},
    {ReasonFirmwareRefusedOlder, "the firmware refused the image as older"},
    {ReasonMailboxRefused, "the firmware did not accept the buffered image"},
    {ReasonBufferingFailed, "the firmware's buffers never took the image whole"},
    {ReasonWriteFailed, "a bank the firmware would not write"},
    {ReasonVerifyFailed, "the flash read back other than written"},
};
// ReasonText uses the reason itself as the index, so an entry missing or out of place would give a
// run another reason's sentence. This stops the build instead.
static_assert(CoversInOrder(ReasonSentences, ReasonNone, ReasonVerifyFailed),
              "a sentence for each reason, in its order");

// Indexed by the enumerator's value: RefusedNeedingAHand is 2 and finds "refused". The CSV and
// JSON reports print these words as values, so changing one changes their output.
constexpr EnumEntry<Severity, const char*> SeverityNames[] = {
    {Severity::Failed, "failed"},        {Severity::Restored, "restored"}, {Severity::RefusedNeedingAHand, "refused"},
    {Severity::CmosResetFailed, "cmos"}, {Severity::Fine, "fine"},
};
static_assert(CoversInOrder(SeverityNames, Severity::Failed, Severity::Fine), "a name for each severity, in its order");

// A catalogue text on one line.
std::string MessageLine(uint16_t number)
{
    if (number == 0) return "(this Quorin recorded no reason)";
    // The number comes from a record, so it is held below MessageCount before it picks a text.
    if (number >= MessageCount) return "(no such message in this catalogue)";
    // Control characters at the start are dropped, later ones become one space each, and spaces at
    // the end are cut. "\r\nNo\r\nyes\r\n" becomes "No  yes", with two spaces for the inner line
    // end.
    std::string text;
    for (const char* c = MessageText(number); *c != '\0'; ++c)
        if (*c >= ' ' || !text.empty()) text += *c >= ' ' ? *c : ' ';
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

}  // namespace

std::string ReasonLabel(const RunRecord& record)
{
    // For Q1 the label is the bare message number in decimal, so 12 gives "12"; other versions get
    // the reason's word from ReasonWords.
    if (record.version == "Q1") return std::to_string(record.message);
    return ReasonWords[record.reason].value;
}

std::string ReasonLabel(const RunBrief& run)
{
    return run.q1 ? std::to_string(run.message) : std::string(ReasonWords[run.reason].value);
}

std::string ReasonText(const RunRecord& record)
{
    if (record.version == "Q1") return MessageLine(record.message);
    return ReasonSentences[record.reason].value;
}

std::string ReasonText(const RunBrief& run)
{
    // A brief has a q1 flag where the record has its version text.
    return run.q1 ? MessageLine(run.message) : std::string(ReasonSentences[run.reason].value);
}

// Severity is a scoped enum and does not turn into an index without the cast.
const char* SeverityName(Severity severity) { return SeverityNames[size_t(severity)].value; }
