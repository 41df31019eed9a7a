// One reader of the companion programs' options.
#include "tools/common/tool_arguments.h"

#include <cstdio>

#include "platform/host/edit_distance.h"

namespace {

// The result points into `options`, so the table must not change while pointers to its entries are
// in use.
const ToolOption* Find(const std::string& name, const std::vector<ToolOption>& options)
{
    for (const ToolOption& option : options)
        if (name == option.name) return &option;
    return nullptr;
}

// The suggestion is the first option in table order within two edits, even if a later one is
// nearer.
std::string Unknown(const std::string& name, const std::vector<ToolOption>& options)
{
    std::string text = "unknown option " + name;
    for (const ToolOption& option : options)
        if (EditDistance(name, option.name) <= 2) return text + "; did you mean " + option.name + "?";
    return text;
}

// Why `argument` is refused, or "" when it was taken.
std::string Take(const std::string& argument, const std::vector<ToolOption>& options,
                 std::vector<const ToolOption*>& given)
{
    const size_t equals = argument.find('=');
    // Without '=', `equals` is npos and the whole argument is the name; otherwise the first '='
    // splits, so "--x=a=b" gives "--x" and "a=b".
    const std::string name = argument.substr(0, equals);
    const ToolOption* option = Find(name, options);
    if (option == nullptr) return Unknown(name, options);
    // Table entries are compared by address, which works because `Find` returns the same entry for
    // the same name.
    for (const ToolOption* earlier : given)
        if (earlier == option && !option->repeatable) return name + " is given twice: give it once";
    given.push_back(option);
    if (option->value == nullptr) {
        // The test is for '=' itself, so "--x=" is refused too.
        if (equals != std::string::npos) return name + " takes no value";
        return option->take("") ? "" : name + " cannot be used here";
    }
    if (equals == std::string::npos) return name + " takes its value joined by '=': " + name + "=" + option->value;
    // "--x=" yields an empty value here; `take` decides whether that will do.
    const std::string value = argument.substr(equals + 1);
    if (option->take(value)) return "";
    return argument + ": " + name + " takes " + (option->accepts != nullptr ? option->accepts : option->value);
}

}  // namespace

void ParseToolArguments(int argc, char** argv, const std::vector<ToolOption>& options, ToolArguments& arguments)
{
    std::vector<const ToolOption*> given;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // `rfind` from position 0 tests only the prefix, so "-" and "-x" are positional, as is a
        // second "--".
        if (optionsEnded || argument.rfind("--", 0) != 0) {
            arguments.positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--help") {
            arguments.help = true;
        } else {
            // Later options are still taken after a problem, but the first message stays.
            const std::string problem = Take(argument, options, given);
            if (arguments.problem.empty()) arguments.problem = problem;
        }
    }
}

std::function<bool(const std::string&)> StoreText(std::string& field)
{
    // `field` is captured by reference and must outlive the returned function; a refused empty
    // value has already overwritten it.
    return [&field](const std::string& value) { return !(field = value).empty(); };
}

std::function<bool(const std::string&)> SetFlag(bool& field)
{
    return [&field](const std::string&) { return field = true; };
}

int UsageError(const char* tool, const std::string& problem)
{
    std::fprintf(stderr, "%s: %s\n(%s --help lists the options)\n", tool, problem.c_str(), tool);
    return ExitBadUsage;
}
