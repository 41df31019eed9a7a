// The bus's bulk operations for a host without a faster way: a chunk at a time through its single calls.
#include "sim/sim_bus.h"

namespace {

// Copies and sums ranges of any length through one small stack buffer, using the host's own reads
// and writes. InChunks cuts the range into pieces from the low end up, and each operation passes
// it a step that adds the distance done to its start addresses. A count of 0 touches nothing.
enum : uint16_t { ChunkSize = 256 };

// step(done, n) for each piece of `count` bytes, ChunkSize at most.
template <typename Step>
void InChunks(uint32_t count, Step step)
{
    for (uint32_t done = 0; done < count;) {
        // A count of 600 gives pieces of 256, 256 and 88.
        const uint16_t n = count - done < ChunkSize ? uint16_t(count - done) : uint16_t(ChunkSize);
        step(done, n);
        done += n;
    }
}

// Takes the sum so far and returns it with this piece added, modulo 2^32. ChunkSize is a multiple
// of 4, so no word is split between two pieces.
uint32_t SumWords(const uint8_t* bytes, uint16_t count, uint32_t sum)
{
    // One to three bytes left at the end are not summed.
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
    InChunks(count, [&](uint32_t done, uint16_t n) {
        ReadStore(store, offset + done, chunk, n);
        WriteMemory(address + done, chunk, n);
    });
}

void SimBus::CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    InChunks(count, [&](uint32_t done, uint16_t n) {
        ReadMemory(address + done, chunk, n);
        WriteStore(store, offset + done, chunk, n);
    });
}

// The same offset is used in both stores.
void SimBus::CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    InChunks(count, [&](uint32_t done, uint16_t n) {
        ReadStore(from, offset + done, chunk, n);
        WriteStore(to, offset + done, chunk, n);
    });
}

uint32_t SimBus::SumMemory(uint32_t address, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    uint32_t sum = 0;
    // The step captures sum by reference, which carries it from piece to piece.
    InChunks(count, [&](uint32_t done, uint16_t n) {
        ReadMemory(address + done, chunk, n);
        sum = SumWords(chunk, n, sum);
    });
    return sum;
}

uint32_t SimBus::SumStore(SimStore store, uint32_t offset, uint32_t count)
{
    uint8_t chunk[ChunkSize];
    uint32_t sum = 0;
    InChunks(count, [&](uint32_t done, uint16_t n) {
        ReadStore(store, offset + done, chunk, n);
        sum = SumWords(chunk, n, sum);
    });
    return sum;
}
