// The key script of a profile: the keys a person presses, in order, with the times they arrive.
#pragma once

#include "sim/machine_profile.h"
#include "sim/profile_text.h"

// Adds the keys of one `keys` value to the profile's script. Null, or why the value is wrong.
const char* AddKeyScript(Span tokens, MachineProfile& profile);
