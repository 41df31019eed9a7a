// Options of the form --NAME=VALUE, each stored into its field of a tool's argument record.
#pragma once

#include <cstring>
#include <string>

template <typename Record>
struct ValuedOption {
    const char* prefix;  // "--name="
    std::string Record::*field;
};

// Why `argument` is refused: an option of `options` given without its "=VALUE" (as "--machine FILE")
// is told how to join them, any other one is unknown.
template <typename Record, size_t Count>
std::string UnknownOption(const std::string& argument, const ValuedOption<Record> (&options)[Count])
{
    for (const ValuedOption<Record>& option : options) {
        const std::string name(option.prefix, std::strlen(option.prefix) - 1);
        if (argument == name) return name + " takes its value joined by '=': " + name + "=VALUE";
    }
    return "unknown option " + argument;
}

// True when `argument` is one of `options`; its value then lies in the record.
template <typename Record, size_t Count>
bool TakeValuedOption(const std::string& argument, const ValuedOption<Record> (&options)[Count], Record& record)
{
    for (const ValuedOption<Record>& option : options) {
        const size_t length = std::strlen(option.prefix);
        if (argument.compare(0, length, option.prefix) != 0) continue;
        record.*option.field = argument.substr(length);
        return true;
    }
    return false;
}
