// The ends of a run that must not return to DOS, and the alarm before them.
#pragma once

// Waits 2 s, asks the firmware to cycle or switch off the power, and never returns.
[[noreturn]] void PowerDown();
// A bell at once and then every second until a key is pressed; the key is taken.
void AlarmUntilKey();
