// The update skeleton: flash begin, attempts with their first pass and second pass or
// verification, and the recovery from SavedBiosArea.
#include "engine/update_procedure.h"

#include "engine/flash_transfer.h"
#include "engine/physical_copy.h"
#include "platform/firmware.h"

namespace {

enum : uint8_t { Attempts = 3 };

enum FirstPassResult : uint8_t { FirstPassComplete, FirstPassFailed, FirstPassRefusedAsOlder };

uint16_t BankCount() { return uint16_t(ImageSize / BankSize); }

void Notify(void (*hook)())
{
    if (hook != nullptr) hook();
}

void NotifyBankStarting(const UpdateReport& report, UpdatePass pass, uint16_t bank)
{
    if (report.bankStarting != nullptr) report.bankStarting(pass, bank);
}

void NotifyBankDone(const UpdateReport& report, uint16_t bank)
{
    if (report.bankDone != nullptr) report.bankDone(bank, BankCount());
}

// `programmed` records that the block path has changed the flash since the begin call.
FirstPassResult RunFirstPass(const UpdateReport& report, bool& programmed)
{
    const UpdatePass pass = MailboxPresent ? PassBuffering : PassUpdating;
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        NotifyBankStarting(report, pass, bank);
        if (!WriteBank(bank, false)) {
            if (IsRefusedAsOlder(LastFlashStatus)) return FirstPassRefusedAsOlder;
            Notify(report.firstPassWriteFailed);
            return FirstPassFailed;
        }
        if (!MailboxPresent) programmed = true;
        NotifyBankDone(report, bank);
    }
    return FirstPassComplete;
}

bool RunSecondPass(const UpdateReport& report)
{
    Notify(report.secondPassStarting);
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        NotifyBankStarting(report, PassUpdating, bank);
        if (!WriteBank(bank, true)) return false;
        NotifyBankDone(report, bank);
    }
    return true;
}

// Writes SavedBiosArea back bank by bank; a failed bank ends the recovery there.
void RecoverSavedBios(const UpdateReport& report)
{
    Notify(report.recoveryStarting);
    const uint32_t buffer = LinearAddress(TransferBuffer);
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        const uint32_t offset = uint32_t(bank) * BankSize;
        CopyFromPhysical(buffer, SavedBiosArea, offset, BankSize);
        CopyToPhysical(buffer, NewImageArea, offset, BankSize);
        NotifyBankStarting(report, PassRecovering, bank);
        if (!WriteBank(bank, false)) {
            Notify(report.recoveryWriteFailed);
            return;
        }
        NotifyBankDone(report, bank);
    }
}

}  // namespace

ProgrammingOutcome ProgramImage(const UpdateReport& report)
{
    if (MailboxPresent) MailboxCommand(MailboxBegin);
    BeginFlashProgramming();
    bool programmed = false;
    for (uint8_t attempt = 0; attempt < Attempts; ++attempt) {
        Notify(report.attemptStarting);
        const FirstPassResult firstPass = RunFirstPass(report, programmed);
        if (firstPass == FirstPassRefusedAsOlder) {
            Notify(report.refusedAsOlder);
            // Banks already programmed must not stay half-written.
            if (!programmed) return ProgrammingRefusedAsOlder;
            RecoverSavedBios(report);
            return ProgrammingRefusedAsOlderRecovered;
        }
        if (firstPass == FirstPassFailed) continue;
        if (MailboxPresent) {
            if (MailboxReply != MailboxAcceptanceCode) return ProgrammingMailboxRefused;
            return RunSecondPass(report) ? ProgrammingSucceeded : ProgrammingSecondPassFailed;
        }
        if (VerifyFlash()) return ProgrammingSucceeded;
        Notify(report.verificationFailed);
    }
    if (MailboxPresent) MailboxCommand(MailboxEnd);
    else RecoverSavedBios(report);
    return ProgrammingAttemptsFailed;
}
