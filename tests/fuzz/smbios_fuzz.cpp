// Fuzz target: the SMBIOS tables as the run record reads them. The input is an entry point (its
// checksums made right, so that the fuzzer reaches the table) and a structure table where the entry
// point names it; the reader must stay inside the table and leave printable fields.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <memory>

#include "engine/machine_identity.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

enum : uint32_t { EntryAt = 0xF0000, EntryBytes = 0x20, TableAt = 0xE0000 };

void FixChecksum(uint8_t* bytes, size_t count, size_t at)
{
    uint8_t sum = 0;
    for (size_t i = 0; i < count; ++i) sum = uint8_t(sum + bytes[i]);
    bytes[at] = uint8_t(bytes[at] - sum);
}

bool Printable(const char* text, size_t size)
{
    const size_t length = strnlen(text, size);
    if (length == size) return false;
    for (size_t i = 0; i < length; ++i)
        if (text[i] < ' ' || text[i] > '~' || text[i] == ',') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < EntryBytes) return 0;
    uint8_t entry[EntryBytes];
    std::memcpy(entry, data, EntryBytes);
    // The first byte picks the version's anchor; the table lies where the harness puts it.
    if (entry[0] & 1) {
        std::memcpy(entry, "_SM3_", 5);
        entry[6] = 0x18;
        std::memset(entry + 16, 0, 8);
        entry[16] = uint8_t(TableAt), entry[17] = uint8_t(TableAt >> 8), entry[18] = uint8_t(TableAt >> 16);
        FixChecksum(entry, 0x18, 5);
    } else {
        std::memcpy(entry, "_SM_", 4);
        entry[5] = 0x1F;
        std::memcpy(entry + 16, "_DMI_", 5);
        entry[24] = uint8_t(TableAt), entry[25] = uint8_t(TableAt >> 8), entry[26] = uint8_t(TableAt >> 16);
        entry[27] = 0;
        FixChecksum(entry + 16, 15, 5);
        FixChecksum(entry, 0x1F, 4);
    }
    // One notebook for every input; the bytes of a longer input before are cleared.
    static size_t lastTable = 0;
    if (lastTable == 0) {
        MachineProfile profile;
        SetDefaultProfile(profile);
        InstallNotebook(std::make_unique<VirtualNotebook>(profile), {});
        SetFlatMode(true);
    }
    const size_t table = size - EntryBytes < 0x10000 ? size - EntryBytes : 0x10000;
    for (uint32_t i = 0; i < EntryBytes; ++i) WritePhysByte(EntryAt + i, entry[i]);
    for (size_t i = 0; i < table; ++i) WritePhysByte(uint32_t(TableAt + i), data[EntryBytes + i]);
    for (size_t i = table; i < lastTable; ++i) WritePhysByte(uint32_t(TableAt + i), 0);
    lastTable = table > 0 ? table : 1;
    ReadMachineIdentity();
    const MachineIdentityRecord& id = MachineIdentity;
    Require(Printable(id.manufacturer, sizeof id.manufacturer) && Printable(id.product, sizeof id.product) &&
                Printable(id.serial, sizeof id.serial) && Printable(id.boardSerial, sizeof id.boardSerial),
            "the fields are printable, without commas, and ended");
    Require(id.uuid[0] == '\0' || strnlen(id.uuid, sizeof id.uuid) == 36, "a UUID is whole or not there");
    return 0;
}
