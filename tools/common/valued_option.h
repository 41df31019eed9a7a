// Options of the form --NAME=VALUE, each stored into its field of a tool's argument record.
#pragma once

#include <cstring>
#include <string>

template <typename Record>
struct ValuedOption {
    const char* prefix;  // "--name="
    std::string Record::*field;
};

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
