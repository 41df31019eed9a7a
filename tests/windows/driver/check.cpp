// Counting and reporting the driver's checks; a failed check prints what was expected and what was seen.
#include "check.h"

#include <windows.h>

#include <cstdio>

namespace {

// Keeps one tally of checks for the whole driver process and prints a line for each failure. The
// check functions compare, build a detail text and hand both to Record, the one place that changes
// the counters. The outcome comes back to the caller, which can stop when later steps depend on
// it. BeginCase sets the label that failure lines carry, so it has to run before the checks it
// covers.
std::string currentCase = "-";
int run = 0;
int failed = 0;

bool Record(bool ok, const std::string& what, const std::string& detail)
{
    ++run;
    if (!ok) {
        ++failed;
        std::printf("FAIL [%s] %s%s\n", currentCase.c_str(), what.c_str(), detail.c_str());
        std::fflush(stdout);
    }
    return ok;
}

}  // namespace

std::string Narrow(const std::wstring& text)
{
    // Passing the length leaves the terminator out of the count; an empty text gives size 0 and an
    // empty result.
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
    return out;
}

void BeginCase(const std::string& name)
{
    currentCase = name;
    std::printf("case: %s\n", name.c_str());
    std::fflush(stdout);
}

bool Check(bool ok, const std::string& what) { return Record(ok, what, ""); }

bool CheckEqual(long long actual, long long expected, const std::string& what)
{
    return Record(actual == expected, what,
                  ": got " + std::to_string(actual) + ", expected " + std::to_string(expected));
}

std::string Hex(unsigned long value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", value);
    return text;
}

bool CheckBits(unsigned long actual, unsigned long expected, const std::string& what)
{
    return Record(actual == expected, what, ": got " + Hex(actual) + ", expected " + Hex(expected));
}

bool CheckEqual(const std::wstring& actual, const std::wstring& expected, const std::string& what)
{
    return Record(actual == expected, what, ": got \"" + Narrow(actual) + "\", expected \"" + Narrow(expected) + "\"");
}

int ChecksRun() { return run; }

int ChecksFailed() { return failed; }
