// Refusals the unattended procedures share, said on the console.
#pragma once

// Not on AC power: says why and returns false.
bool RefuseUnlessOnAcPower();
// A file that does not match its line in the key's checksum list.
void ShowFileDamaged();
