// DOS 8.3 file names for the files the tools place on a DOS drive.
#pragma once

#include <string>

// The name in upper case when it is one plain 8.3 name (no path, no device, no wildcard), else "".
std::string DosFileName(const std::string& name);
// The last part of a host path.
std::string BaseName(const std::string& path);
