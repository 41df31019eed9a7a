// The bus's bulk operations for a host without a faster way: a chunk at a time through its single calls.
#include "sim/sim_bus.h"

namespace {

enum : uint16_t { ChunkSize = 256 };

uint16_t ChunkOf(uint32_t left) { return left < ChunkSize ? uint16_t(left) : uint16_t(ChunkSize); }

uint32_t SumWords(const uint8_t* bytes, uint16_t count, uint32_t sum)
{
    for (uint16_t i = 0; i + 3 < count; i += 4) {
        sum += uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
               uint32_t(bytes[i + 3]) << 24;
    }
    return sum;
}

}  // namespace

void SimBus::CopyStoreToMemory(SimStore store, uint32_t offset, uint32_t address, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = ChunkOf(count - done);
        ReadStore(store, offset + done, chunk, n);
        WriteMemory(address + done, chunk, n);
        done += n;
    }
}

void SimBus::CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = ChunkOf(count - done);
        ReadMemory(address + done, chunk, n);
        WriteStore(store, offset + done, chunk, n);
        done += n;
    }
}

void SimBus::CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = ChunkOf(count - done);
        ReadStore(from, offset + done, chunk, n);
        WriteStore(to, offset + done, chunk, n);
        done += n;
    }
}

uint32_t SimBus::SumMemory(uint32_t address, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    uint32_t sum = 0;
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = ChunkOf(count - done);
        ReadMemory(address + done, chunk, n);
        sum = SumWords(chunk, n, sum);
        done += n;
    }
    return sum;
}

uint32_t SimBus::SumStore(SimStore store, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    uint32_t sum = 0;
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = ChunkOf(count - done);
        ReadStore(store, offset + done, chunk, n);
        sum = SumWords(chunk, n, sum);
        done += n;
    }
    return sum;
}
