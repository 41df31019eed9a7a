// The command-line parser and the usage text.
#include "program/command_line.h"
#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "platform/platform.h"

// Turns the program's arguments into the global RunOptions record. ParseCommandLine walks the
// arguments, ApplySwitch handles one letter, and TakePasswordFileName takes the argument that
// follows a p switch. Settings are stored as they are met, so a false return can leave earlier
// switches applied.
RunOptionsRecord RunOptions = {0, 0, 0, 0, 0, 0, "xxxxxxxx.BIN"};

namespace {

// A whole name or nothing: a longer name would be cut to another file's name.
bool TakePasswordFileName(const char* name)
{
    uint16_t length = 0;
    while (name[length] != '\0') {
        // Accepts at most PasswordFileNameSize - 1 characters, so the copy below, terminator
        // included, writes no more than PasswordFileNameSize bytes.
        if (++length >= PasswordFileNameSize) return false;
    }
    for (uint16_t i = 0; i <= length; ++i) RunOptions.passwordFileName[i] = name[i];
    RunOptions.passwordFileGiven = 1;
    return true;
}

// Applies one switch letter (already lower case). False for a letter that is not a switch.
bool ApplySwitch(char letter)
{
    switch (letter) {
    case 'u': RunOptions.mode = RunModeUpdate; return true;
    case 'm': RunOptions.mode = RunModeMicrocode; return true;
    case 'x':
        RunOptions.cmosReset = 1;
        // u and m overwrite the mode but x does not, so "/u /x" and "/x /u" both end in update
        // mode with cmosReset set.
        if (RunOptions.mode == RunModeNone) RunOptions.mode = RunModeCmosResetOnly;
        return true;
    case 'c':
        RunOptions.powerCycle = 1;
        RunOptions.noExitToDos = 1;
        return true;
    case '!': RunOptions.noExitToDos = 1; return true;
    case 'f': RunOptions.forceLogo = 1; return true;
    case '/':
    case '-': return true;
    default: return false;
    }
}

}  // namespace

bool ParseCommandLine()
{
    const uint16_t count = DosArgumentCount();
    for (uint16_t index = 0; index < count; ++index) {
        const char* argument = DosArgument(index);
        if (argument[0] != '/' && argument[0] != '-') continue;
        for (const char* p = argument + 1; *p != '\0'; ++p) {
            char letter = *p;
            if (letter >= 'A' && letter <= 'Z') letter = char(letter - 'A' + 'a');
            if (letter == 'p') {
                // Takes the next argument as the name, so the outer loop does not read it as a
                // switch. Letters after the p are dropped.
                if (++index >= count) return false;
                if (!TakePasswordFileName(DosArgument(index))) return false;
                break;
            }
            if (!ApplySwitch(letter)) return false;
        }
    }
    return true;
}

void PrintUsage()
{
    PrintFormatted(MsgUtilityVersion, UtilityVersion);
    for (uint16_t number = MsgUsage; number <= MsgUsageForceLogo; ++number) PrintMessageLine(number);
}
