// Counting and reporting the driver's checks; a failed check prints what was expected and what was seen.
#pragma once

#include <string>

std::string Narrow(const std::wstring& text);

// Names the case that following checks belong to, in failure messages.
void BeginCase(const std::string& name);

bool Check(bool ok, const std::string& what);
bool CheckEqual(long long actual, long long expected, const std::string& what);
// Styles and other bit sets, printed in hex.
bool CheckBits(unsigned long actual, unsigned long expected, const std::string& what);
bool CheckEqual(const std::wstring& actual, const std::wstring& expected, const std::string& what);

int ChecksRun();
int ChecksFailed();
