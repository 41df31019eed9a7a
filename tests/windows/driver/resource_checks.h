// Checks of Belvane.exe's resources, read with the program loaded as data.
#pragma once

#include <string>

void CheckResources(const std::wstring& belvanePath);
