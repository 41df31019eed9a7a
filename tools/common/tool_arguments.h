// The command lines of the companion programs, read by one set of rules: --NAME=VALUE for an option
// that takes a value, --NAME for one that does not, --help, and "--" before names that begin with
// "-". An unknown or misspelt option, a value given as "--NAME VALUE", a value for an option that
// takes none and an option given twice are refused, each in one line that names the mend.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct ToolOption {
    const char* name;   // "--machine"
    const char* value;  // what it takes, as the usage names it ("PROFILE"); null: it takes none
    std::function<bool(const std::string& value)> take;  // false: the value is refused
    const char* accepts = nullptr;                       // said when a value is refused
    bool repeatable = false;                             // taken again each time it is given
};

struct ToolArguments {
    bool help = false;
    std::vector<std::string> positional;
    std::string problem;  // the first thing wrong; "" when none
};

// Reads the command line into `arguments` (a tool's record that extends ToolArguments).
void ParseToolArguments(int argc, char** argv, const std::vector<ToolOption>& options, ToolArguments& arguments);

// A `take` that stores the value into `field`, refusing an empty one.
std::function<bool(const std::string&)> StoreText(std::string& field);
// A `take` for an option without a value: it sets `field`.
std::function<bool(const std::string&)> SetFlag(bool& field);

// Says what is wrong and where to look, on standard error, in two lines; the exit code of bad usage.
int UsageError(const char* tool, const std::string& problem);

// The exit code every tool gives for bad usage or an input it cannot use.
enum : int { ExitBadUsage = 2 };
