// The CRC-32 of a physical range, sixteen bytes a turn. Four tables, kept byte-swapped so that the
// running value takes each little-endian dword as it lies in memory (BSWAP came with the 486).
#include "platform/crc32.h"
#include "platform/dos/flat_mode.h"
#include "platform/platform.h"

namespace {

// 4 KB of the segment's free room, made at the first call rather than carried in the file.
uint32_t Slices[4][256];
bool slicesMade;

uint32_t ByteSwapped(uint32_t value)
{
    return value << 24 | (value & 0xFF00) << 8 | (value >> 8 & 0xFF00) | value >> 24;
}

// One byte through the value with slice 0, which is cksum's byte table.
uint32_t StepByte(uint32_t crc, uint8_t byte) { return crc << 8 ^ ByteSwapped(Slices[0][(crc >> 24 ^ byte) & 0xFF]); }

// Slice 0 is the byte table; slice k moves a byte through k more zero bytes: what it adds to the value
// four bytes on.
void MakeSlices()
{
    for (uint16_t index = 0; index < 256; ++index) Slices[0][index] = ByteSwapped(Crc32ByteEntry(uint8_t(index)));
    for (uint8_t slice = 1; slice < 4; ++slice) {
        for (uint16_t index = 0; index < 256; ++index)
            Slices[slice][index] = ByteSwapped(StepByte(ByteSwapped(Slices[slice - 1][index]), 0));
    }
    slicesMade = true;
}

}  // namespace

uint32_t Crc32Physical(uint32_t crc, uint32_t address, uint32_t count)
{
    if (!slicesMade) MakeSlices();
    RenewFlatLimits();
    uint32_t rounds = count / 16;
    uint32_t swapped = ByteSwapped(crc);
    // Each dword at GS = 0 plus ESI folds into the value; its four bytes pick the next value from the
    // four slices. Four dwords a round, the value passing from EAX to EDX and back.
    if (rounds != 0)
        asm volatile(
            "pushw %%gs\n\t"
            "pushw $0\n\t"
            "popw %%gs\n"
            "1:\n\t"
            ".irp at, 0, 8\n\t"
            "xorl %%gs:\\at(%%esi), %%eax\n\t"
            "movzbl %%al, %%ebx\n\t"
            "movl %c[s3](,%%ebx,4), %%edx\n\t"
            "movzbl %%ah, %%ebx\n\t"
            "xorl %c[s2](,%%ebx,4), %%edx\n\t"
            "shrl $16, %%eax\n\t"
            "movzbl %%al, %%ebx\n\t"
            "xorl %c[s1](,%%ebx,4), %%edx\n\t"
            "movzbl %%ah, %%ebx\n\t"
            "xorl %c[s0](,%%ebx,4), %%edx\n\t"
            "xorl %%gs:\\at+4(%%esi), %%edx\n\t"
            "movzbl %%dl, %%ebx\n\t"
            "movl %c[s3](,%%ebx,4), %%eax\n\t"
            "movzbl %%dh, %%ebx\n\t"
            "xorl %c[s2](,%%ebx,4), %%eax\n\t"
            "shrl $16, %%edx\n\t"
            "movzbl %%dl, %%ebx\n\t"
            "xorl %c[s1](,%%ebx,4), %%eax\n\t"
            "movzbl %%dh, %%ebx\n\t"
            "xorl %c[s0](,%%ebx,4), %%eax\n\t"
            ".endr\n\t"
            "addl $16, %%esi\n\t"
            "decl %%ecx\n\t"
            "jnz 1b\n\t"
            "popw %%gs"
            : "+a"(swapped), "+S"(address), "+c"(rounds)
            : [s0] "i"(Slices[0]), [s1] "i"(Slices[1]), [s2] "i"(Slices[2]), [s3] "i"(Slices[3])
            : "ebx", "edx", "memory", "cc");
    crc = ByteSwapped(swapped);
    for (count %= 16; count != 0; --count, ++address) crc = StepByte(crc, ReadPhysByte(address));
    return crc;
}
