// The update skeleton: flash begin, attempts with their first pass and second pass or
// verification, and the recovery from SavedBiosArea, checked by reading it back.
#include "engine/update_procedure.h"

#include "engine/flash_transfer.h"
#include "platform/firmware.h"
#include "platform/platform.h"

bool OriginalRestored;
uint8_t AttemptsWritten;
AttemptFailure LastAttemptFailure;

namespace {

enum : uint8_t { Attempts = 3, BankTries = 3, RecoveryRounds = 3 };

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

// A bank the firmware would not take may take the same data when asked again.
bool WriteBankTrying(uint16_t bank, bool dataOmitted)
{
    for (uint8_t attempt = 0; attempt < BankTries; ++attempt) {
        if (WriteBank(bank, dataOmitted)) return true;
    }
    return false;
}

bool AttemptWrote;

void StartAttempt(const UpdateReport& report)
{
    AttemptWrote = false;
    Notify(report.attemptStarting);
}

void BankWritten()
{
    if (AttemptWrote) return;
    AttemptWrote = true;
    ++AttemptsWritten;
}

// The flash has been changed since the begin call.
bool Programmed() { return AttemptsWritten != 0; }

FirstPassResult RunFirstPass(const UpdateReport& report)
{
    const UpdatePass pass = MailboxPresent ? PassBuffering : PassUpdating;
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        NotifyBankStarting(report, pass, bank);
        if (!WriteBank(bank, false)) {
            if (IsRefusedAsOlder(LastFlashStatus)) return FirstPassRefusedAsOlder;
            Notify(report.firstPassWriteFailed);
            return FirstPassFailed;
        }
        if (!MailboxPresent) BankWritten();
        NotifyBankDone(report, bank);
    }
    return FirstPassComplete;
}

// Once the buffered image is accepted, the flash is the firmware's to change.
bool RunSecondPass(const UpdateReport& report)
{
    BankWritten();
    Notify(report.secondPassStarting);
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        NotifyBankStarting(report, PassUpdating, bank);
        if (!WriteBankTrying(bank, true)) return false;
        NotifyBankDone(report, bank);
    }
    return true;
}

// The mailbox takes every bank of the saved contents again before it programs any.
bool BufferSavedBios(const UpdateReport& report)
{
    for (uint8_t attempt = 0; attempt < Attempts; ++attempt) {
        MailboxCommand(MailboxBegin);
        bool complete = true;
        for (uint16_t bank = 0; bank < BankCount() && complete; ++bank) {
            NotifyBankStarting(report, PassBuffering, bank);
            complete = WriteBankTrying(bank, false);
        }
        if (complete && MailboxReply == MailboxAcceptanceCode) return true;
    }
    return false;
}

// Every bank is tried, also after one that failed: each bank written back is one less that differs.
void WriteSavedBanks(const UpdateReport& report)
{
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        NotifyBankStarting(report, PassRecovering, bank);
        if (WriteBankTrying(bank, MailboxPresent)) NotifyBankDone(report, bank);
    }
}

// Rewrites the banks that do not read back as saved. True when none differed.
bool RewriteDifferingBanks()
{
    if (!ReadFlash(ReadBackArea)) return false;
    bool whole = true;
    for (uint16_t bank = 0; bank < BankCount(); ++bank) {
        if (BankMatches(ReadBackArea, SavedBiosArea, bank)) continue;
        whole = false;
        WriteBankTrying(bank, MailboxPresent);
    }
    return whole;
}

// Writes SavedBiosArea back through NewImageArea, then reads it back until it is whole.
void RecoverSavedBios(const UpdateReport& report)
{
    Notify(report.recoveryStarting);
    CopyPhysical(NewImageArea, SavedBiosArea, ImageSize);
    OriginalRestored = false;
    if (!MailboxPresent || BufferSavedBios(report)) {
        WriteSavedBanks(report);
        for (uint8_t round = 0; round < RecoveryRounds && !OriginalRestored; ++round)
            OriginalRestored = RewriteDifferingBanks();
    }
    if (report.recoveryEnded != nullptr) report.recoveryEnded(OriginalRestored);
}

}  // namespace

ProgrammingOutcome ProgramImage(const UpdateReport& report)
{
    OriginalRestored = false;
    AttemptsWritten = 0;
    TakePasswordIntoBlock();
    if (MailboxPresent) MailboxCommand(MailboxBegin);
    BeginFlashProgramming();
    for (uint8_t attempt = 0; attempt < Attempts; ++attempt) {
        StartAttempt(report);
        const FirstPassResult firstPass = RunFirstPass(report);
        if (firstPass == FirstPassRefusedAsOlder) {
            Notify(report.refusedAsOlder);
            // Banks already programmed must not stay half-written.
            if (!Programmed()) return ProgrammingRefusedAsOlder;
            RecoverSavedBios(report);
            return ProgrammingRefusedAsOlderRecovered;
        }
        if (firstPass == FirstPassFailed) {
            LastAttemptFailure = AttemptWriteFailed;
            continue;
        }
        if (MailboxPresent) {
            if (MailboxReply != MailboxAcceptanceCode) return ProgrammingMailboxRefused;
            if (!RunSecondPass(report)) {
                Notify(report.secondPassFailed);
                LastAttemptFailure = AttemptWriteFailed;
                RecoverSavedBios(report);
                return ProgrammingSecondPassFailed;
            }
        }
        // A write may report success and store other bytes: only the read-back tells.
        if (VerifyFlash()) return ProgrammingSucceeded;
        LastAttemptFailure = AttemptVerifyFailed;
        Notify(report.verificationFailed);
        if (MailboxPresent) MailboxCommand(MailboxBegin);
    }
    // The mailbox's first pass only buffers: unless a second pass ran, the flash is as it was.
    if (MailboxPresent && !Programmed()) {
        MailboxCommand(MailboxEnd);
        return ProgrammingBufferingFailed;
    }
    RecoverSavedBios(report);
    return ProgrammingAttemptsFailed;
}
