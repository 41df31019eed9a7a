// The password file named by /P: read, decoded, verified, or the program ends.
#include "program/password_file.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/open_files.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "engine/password.h"
#include "modes/run_record.h"
#include "platform/firmware.h"
#include "platform/platform.h"

namespace {

// Loads the password file named in RunOptions. Its failures go through RefuseFile, which prints,
// notes the outcome, writes the run record and exits with code 1, so LoadPasswordFile returns only
// when the file was decoded and the password not refused.
[[noreturn]] void RefuseFile(MessageId message, RunReason reason)
{
    PrintMessageLine(message);
    NoteOutcome(OutcomeRefused, reason);
    WriteRunRecord(1);
    DosExit(1);
}

}  // namespace

void LoadPasswordFile()
{
    const int16_t file = OpenProgramFile(RunOptions.passwordFileName);
    if (file < 0) RefuseFile(MsgPasswordFileMissing, ReasonPasswordFileMissing);
    uint8_t bytes[PasswordFileReadLength] = {};
    const int32_t read = DosReadFile(file, bytes, PasswordFileReadLength);
    // Closed before the checks, because RefuseFile does not return.
    CloseProgramFile(file);
    if (!DecodePasswordFile(bytes, read)) RefuseFile(MsgPasswordFileInvalid, ReasonPasswordFileRefused);
    if (IsPasswordRefusal(VerifySetupPassword())) RefuseFile(MsgPasswordFileInvalid, ReasonPasswordFileRefused);
}
