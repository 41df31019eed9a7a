// Fuzz target: the command line, split as DOS hands it over (at most 127 characters, words between
// blanks and tabs), parsed into RunOptions.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/run_options.h"
#include "platform/host/virtual_notebook.h"
#include "program/command_line.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Turns fuzz bytes into command-line words, has ParseCommandLine parse them and checks the
// RunOptions record it leaves. Each run installs a new notebook with the words as its arguments
// and puts the global RunOptions back to its first state before parsing, since that record
// outlives a run. The checks then compare the record with the words and with that first state.
enum : size_t { CommandTailCapacity = 127 };

std::vector<std::string> SplitCommandTail(const uint8_t* data, size_t size)
{
    if (size > CommandTailCapacity) size = CommandTailCapacity;
    std::vector<std::string> words;
    bool inWord = false;
    for (size_t i = 0; i < size; ++i) {
        const char c = char(data[i]);
        if (c == ' ' || c == '\t') {
            inWord = false;
            continue;
        }
        // A word starts only at the first character after a blank, so repeated blanks make no
        // empty words and back() always has a word to extend.
        if (!inWord) words.emplace_back();
        words.back() += c;
        inWord = true;
    }
    return words;
}

// The parser never touches the machine: the smallest flash keeps each run cheap.
MachineProfile SmallNotebook()
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    profile.flashSize = 4096;
    return profile;
}

// Compares up to the first zero byte, since fuzz input can put one inside an argument and the
// stored name is a C string.
bool IsArgument(const char* name, const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        if (strcmp(argument.c_str(), name) == 0) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MachineProfile Profile = SmallNotebook();
    // Copied on the first call, before any parsing has changed the record.
    static const RunOptionsRecord Initial = RunOptions;
    const std::vector<std::string> arguments = SplitCommandTail(data, size);
    InstallNotebook(std::make_unique<VirtualNotebook>(Profile), arguments);
    RunOptions = Initial;
    ParseCommandLine();

    const char* name = RunOptions.passwordFileName;
    // Comes first because the string comparisons below would read past a field without a
    // terminator.
    Require(memchr(name, '\0', PasswordFileNameSize) != nullptr, "the password file name ends inside its field");
    if (RunOptions.passwordFileGiven)
        Require(IsArgument(name, arguments), "the password file name is a whole argument");
    else Require(strcmp(name, Initial.passwordFileName) == 0, "without /P the name stays as it was");
    const uint16_t mode = RunOptions.mode;
    Require(mode == RunModeNone || mode == RunModeUpdate || mode == RunModeCmosResetOnly || mode == RunModeMicrocode,
            "the mode is one of the run modes");
    Require(!RunOptions.powerCycle || RunOptions.noExitToDos, "a power cycle never returns to DOS");
    return 0;
}
