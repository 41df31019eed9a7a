// The alarm of the unattended modes, before a power-down that follows a failure.
#pragma once

// A bell at once and then every second until a key is pressed; the key is taken.
void AlarmUntilKey();
