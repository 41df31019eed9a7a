// The environment block (segment at PSP:2Ch): "NAME=value" strings, each ended by a NUL, then an empty one.
#include "platform/platform.h"

// The PSP's environment segment, placed by the linker script.
extern "C" const uint16_t PspEnvironment;

namespace {

// DOS keeps an environment within 32 KB.
enum : uint16_t { EnvironmentLimit = 0x8000 };

// One byte of another segment: ES is saved around the read, as the gateway expects it kept.
uint8_t FarByte(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%2), %0\n\tpopw %%es"
                 : "=q"(value)
                 : "r"(segment), "r"(uint32_t(offset)));
    return value;
}

// Whether the string at `offset` starts with `name` and '='.
bool NameAt(uint16_t offset, const char* name, uint16_t& valueOffset)
{
    uint16_t i = 0;
    for (; name[i] != '\0'; ++i) {
        if (offset + i >= EnvironmentLimit || FarByte(PspEnvironment, uint16_t(offset + i)) != uint8_t(name[i]))
            return false;
    }
    valueOffset = uint16_t(offset + i + 1);
    return offset + i < EnvironmentLimit && FarByte(PspEnvironment, uint16_t(offset + i)) == '=';
}

}  // namespace

EnvironmentLookup DosEnvironmentValue(const char* name, char* value, uint16_t capacity)
{
    if (PspEnvironment == 0) return EnvironmentNotSet;
    for (uint16_t offset = 0; offset < EnvironmentLimit && FarByte(PspEnvironment, offset) != 0;) {
        uint16_t at = 0;
        if (NameAt(offset, name, at)) {
            for (uint16_t length = 0; length < capacity; ++length, ++at) {
                const uint8_t c = at < EnvironmentLimit ? FarByte(PspEnvironment, at) : 0;
                value[length] = char(c);
                if (c == 0) return EnvironmentFound;
            }
            return EnvironmentTooLong;
        }
        while (offset < EnvironmentLimit && FarByte(PspEnvironment, offset) != 0) ++offset;
        ++offset;
    }
    return EnvironmentNotSet;
}
