// Bytes between physical memory and the flash-sized stores, a chunk at a time, and the sums over them.
#include "sim/firmware_model.h"

namespace {

// Copies bytes between physical memory and the flash-sized stores, and sums single banks, in
// pieces that pass through the member buffer chunk_. The copy and sum methods share that buffer,
// so each overwrites what the last one left there. SumWords takes and returns the running sum,
// which lets a bank be added up chunk by chunk.
uint32_t SumWords(const uint8_t* bytes, uint16_t count, uint32_t sum)
{
    for (uint16_t i = 0; i + 3 < count; i += 4) {
        sum += uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
               uint32_t(bytes[i + 3]) << 24;
    }
    return sum;
}

}  // namespace

uint32_t FirmwareModel::Read32(uint32_t address)
{
    uint32_t value = 0;
    // Runs from the highest address down, so the first byte ends up lowest: 78 56 34 12 in memory
    // reads as 0x12345678.
    for (uint8_t i = 4; i > 0; --i) value = value << 8 | bus_.ReadByte(address + i - 1);
    return value;
}

void FirmwareModel::CopyStoreToMemory(SimStore store, uint32_t offset, uint32_t address, uint32_t count)
{
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = count - done < ChunkSize ? uint16_t(count - done) : uint16_t(ChunkSize);
        bus_.ReadStore(store, offset + done, chunk_, n);
        bus_.WriteMemory(address + done, chunk_, n);
        done += n;
    }
}

void FirmwareModel::CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count)
{
    for (uint32_t done = 0; done < count;) {
        const uint16_t n = count - done < ChunkSize ? uint16_t(count - done) : uint16_t(ChunkSize);
        bus_.ReadMemory(address + done, chunk_, n);
        bus_.WriteStore(store, offset + done, chunk_, n);
        done += n;
    }
}

void FirmwareModel::CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count)
{
    // Moves whole chunks only: count has to be a multiple of ChunkSize, or the last round would
    // run past offset + count.
    for (uint32_t done = 0; done < count; done += ChunkSize) {
        bus_.ReadStore(from, offset + done, chunk_, ChunkSize);
        bus_.WriteStore(to, offset + done, chunk_, ChunkSize);
    }
}

// 32-bit sum of the little-endian words of one bank in memory.
uint32_t FirmwareModel::MemorySum(uint32_t address)
{
    uint32_t sum = 0;
    for (uint32_t done = 0; done < FlashBankSize; done += ChunkSize) {
        bus_.ReadMemory(address + done, chunk_, ChunkSize);
        // SumWords skips a tail of fewer than four bytes, so the sum relies on ChunkSize being a
        // multiple of 4.
        sum = SumWords(chunk_, ChunkSize, sum);
    }
    return sum;
}

uint32_t FirmwareModel::StagingSum(uint32_t offset)
{
    uint32_t sum = 0;
    for (uint32_t done = 0; done < FlashBankSize; done += ChunkSize) {
        bus_.ReadStore(StagingStore, offset + done, chunk_, ChunkSize);
        sum = SumWords(chunk_, ChunkSize, sum);
    }
    return sum;
}
