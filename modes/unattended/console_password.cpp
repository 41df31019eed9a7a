// The batch update's password step: verify what the buffer holds, else ask up to three times.
#include "modes/unattended/console_password.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_outcome.h"
#include "base/run_trace.h"
#include "engine/image_file.h"
#include "engine/password.h"
#include "platform/firmware.h"
#include "tui/keyboard.h"

namespace {

enum : uint8_t { ConsoleTries = 3 };

// Cell form, up to 33 characters; Enter and Escape both end the input and submit it.
void AskSetupPasswordOnConsole()
{
    ClearPasswordBuffer();
    PrintMessage(MsgEnterSetupPasswordPrompt);
    PasswordLength = 0;
    uint8_t cell = 0;
    while (cell < PasswordCells) {
        const uint8_t c = uint8_t(ReadKey() & 0xFF);
        if (c == CharEnter || c == CharEsc) break;
        if (c == CharBackspace) {
            if (cell == 0) continue;
            --cell;
            PasswordBuffer[2 * cell] = 0;
            --PasswordLength;
            PrintText("\b \b");
            continue;
        }
        PasswordBuffer[2 * cell] = c;
        PrintChar('*');
        ++PasswordLength;
        ++cell;
    }
    PrintText("\n");
}

}  // namespace

bool EnsureSetupPasswordOnConsole()
{
    LocateImage(".bin");  // the identity query comes before the verification; its answer is not needed here
    if (!IsPasswordRefusal(VerifySetupPassword())) return true;
    for (uint8_t attempt = 0; attempt < ConsoleTries; ++attempt) {
        Trace(TracePasswordAsked, attempt);
        AskSetupPasswordOnConsole();
        if (VerifySetupPassword() == 0) return true;
    }
    NoteOutcome(OutcomeRefused, ReasonPasswordNotGiven);
    return false;
}
