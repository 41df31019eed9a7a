// The SMBIOS tables a machine profile describes, written into the virtual notebook's memory as a
// firmware leaves them: an entry point on a 16-byte boundary from F0000h, a structure table with the
// firmware's own, the system's (type 1) and the board's (type 2) structures, damaged on demand.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "sim/machine_profile.h"

// Each byte at its physical address; nothing for a profile without tables.
struct MemoryBytes {
    uint32_t address;
    std::vector<uint8_t> bytes;
};
std::vector<MemoryBytes> SmbiosTables(const MachineProfile& profile);

// What in the profile's SMBIOS keys no firmware would write: "" when nothing. The host's profile
// reader refuses such a profile; DOSBox's firmware has no tables and leaves them alone.
std::string SmbiosProfileProblem(const MachineProfile& profile);
