// The notebook as its firmware names it in the SMBIOS tables: the system's manufacturer, product,
// serial number and UUID (type 1) and the board's serial number (type 2), for the run record.
#pragma once

#include <stdint.h>

enum : uint8_t { MachineTextSize = 41, UuidTextSize = 37 };

// Each field printable ASCII without commas, or empty where the tables do not give it, give a
// placeholder, or cannot be read.
struct MachineIdentityRecord {
    char manufacturer[MachineTextSize];
    char product[MachineTextSize];
    char serial[MachineTextSize];
    char uuid[UuidTextSize];  // 8-4-4-4-12 upper-case hex digits
    char boardSerial[MachineTextSize];
};

extern MachineIdentityRecord MachineIdentity;

// Looks for the entry point (_SM3_, else _SM_) on the 16-byte boundaries from F0000h to FFFFFh and
// reads the structure table wherever below 4 GB it lies (flat real mode). Damaged tables leave the
// fields they cannot give empty; nothing outside the table is read.
void ReadMachineIdentity();
