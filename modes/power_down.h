// The end of a run that must not return to DOS.
#pragma once

// Waits 2 s, asks the firmware to cycle or switch off the power, and never returns.
[[noreturn]] void PowerDown();
