// Fuzz target: the text of a machine profile, over the default notebook.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "sim/machine_profile.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

// Parses the input as profile text over a default profile and holds the parser to both of its
// answers. On acceptance the error must be blank and CheckAccepted tests the limits of the filled
// profile; on refusal a reason must come with a line number inside the text.
bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

uint32_t LineCount(const uint8_t* data, size_t size)
{
    uint32_t lines = 1;
    for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
    return lines;
}

bool KeyTimesGoForward(const MachineProfile& profile)
{
    // Equal times pass, and so do lists of no key or one. The second bound keeps the index inside
    // the array whatever keyCount says.
    for (uint8_t i = 1; i < profile.keyCount && i < ScriptedKeyLimit; ++i) {
        if (profile.keys[i].atMs < profile.keys[i - 1].atMs) return false;
    }
    return true;
}

// What the firmware model and the keyboard take for granted of an accepted profile.
void CheckAccepted(const MachineProfile& profile)
{
    Require(Terminated(profile.cpuVendor, sizeof profile.cpuVendor) &&
                Terminated(profile.flashFile, sizeof profile.flashFile) &&
                Terminated(profile.setupPassword, sizeof profile.setupPassword),
            "text fields end inside their arrays");
    // strlen runs only once both texts are known to end inside their arrays; the 2 is for their
    // two NULs.
    Require(Terminated(profile.identityFirst, sizeof profile.identityFirst) &&
                Terminated(profile.identitySecond, sizeof profile.identitySecond) &&
                strlen(profile.identityFirst) + strlen(profile.identitySecond) + 2 <= IdentityBufferSize,
            "the identity texts fit the firmware's answer with their NULs");
    Require(profile.flashSize <= FlashSizeLimit, "flash size within its limit");
    // The offset is compared with the size first, so the subtraction cannot go below zero. With a
    // flash of 0x20000 bytes, 0x1FFE0 leaves exactly 32 and passes, 0x1FFE1 leaves 31 and fails.
    Require(profile.headerOffset == HeaderOffsetNearEnd ||
                (profile.headerOffset <= profile.flashSize && profile.flashSize - profile.headerOffset >= 32),
            "the identity header lies inside the flash");
    Require(profile.keyCount <= ScriptedKeyLimit && profile.corruptReadPassCount <= CorruptPassLimit &&
                profile.missingFunctionCount <= MissingFunctionLimit,
            "list counts within their arrays");
    Require(KeyTimesGoForward(profile), "key times never go back");
    Require(profile.cpuMode <= CpuModeVirtual8086 && profile.oneWayQuery <= OneWayNone &&
                profile.powerControl <= PowerControlIgnored && profile.passwordForm <= PasswordFormBytes,
            "each choice is one of its names");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MachineProfile profile;
    // CheckAccepted reads fields that the text may never mention, so they need values before
    // parsing.
    SetDefaultProfile(profile);
    ProfileError error;
    if (ParseMachineProfile(reinterpret_cast<const char*>(data), uint32_t(size), profile, error)) {
        Require(error.line == 0 && error.reason == nullptr, "an accepted profile reports no error");
        CheckAccepted(profile);
    } else {
        Require(error.reason != nullptr && error.line >= 1 && error.line <= LineCount(data, size),
                "a refusal names a reason and a line of the text");
    }
    return 0;
}
