// The batch update's two warnings on the console; each returns the key the user answered with.
#pragma once

#include "tui/keyboard.h"

KeyCode ShowKeyMismatchWarning();
// Shows nothing and returns F10 when the firmware says this machine needs no such warning.
KeyCode ShowOneWayWarning();
