// Fuzz target: one `keys` value of a machine profile, added to the default notebook's empty script.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "sim/key_script.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// An overrun of the script would land in the record's other fields, where ASan cannot see it.
bool OnlyScriptChanged(const uint8_t* before, const MachineProfile& profile)
{
    const uint8_t* after = reinterpret_cast<const uint8_t*>(&profile);
    const size_t keys = offsetof(MachineProfile, keys);
    const size_t count = offsetof(MachineProfile, keyCount);
    for (size_t i = 0; i < sizeof profile; ++i) {
        const bool script = (i >= keys && i < keys + sizeof profile.keys) || i == count;
        if (!script && before[i] != after[i]) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    uint8_t before[sizeof profile];
    memcpy(before, &profile, sizeof profile);
    const char* text = reinterpret_cast<const char*>(data);
    const char* reason = AddKeyScript(Span{text, text + size}, profile);

    Require(profile.keyCount <= ScriptedKeyLimit, "the script stays within its 64 keys");
    Require(OnlyScriptChanged(before, profile), "only the key script changes");
    if (reason != nullptr) return 0;
    for (uint8_t i = 1; i < profile.keyCount; ++i)
        Require(profile.keys[i].atMs >= profile.keys[i - 1].atMs, "key times never go back");
    return 0;
}
