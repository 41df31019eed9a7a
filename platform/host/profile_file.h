// Machine profiles read from files on the host.
#pragma once

#include <string>

#include "sim/machine_profile.h"

// The default profile with the file's lines applied. On failure `error` says where and why.
bool LoadProfileFile(const std::string& path, MachineProfile& profile, std::string& error);
