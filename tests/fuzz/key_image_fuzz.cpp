// Fuzz target: a key's disk image as quorin-fleet reads QUORIN.LOG out of it: the partition table,
// the FAT boot sector, the root folder and the cluster chain, all outside input.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_check.h"
#include "tools/fleet/key_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view disk(reinterpret_cast<const char*>(data), size);
    std::vector<uint8_t> bytes;
    const std::string why = ReadKeyFile(disk, "QUORIN.LOG", bytes);
    Require(why.empty() || bytes.size() <= size, "a refusal leaves no more than the image held");
    Require(!why.empty() || bytes.size() <= size, "a file is never larger than its image");
    return 0;
}
