// The interactive update: the step routine of ProgressBox.
#pragma once

#include <stdint.h>

// Step 0 (the box was just drawn): places the go-on key in the keyboard buffer. Any other step:
// runs the update inside the box; F10 after success, Esc after a failure or a cancellation.
uint16_t RunInteractiveUpdate(uint16_t step);
// Each update starts the box as the first one did: "Updating system BIOS..." at 0%.
void ResetProgressBox();
