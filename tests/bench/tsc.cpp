// TSC.COM, for scripts/bench: prints the time-stamp counter as 16 hexadecimal digits. Run before and
// after a program, it gives the emulated cycles between; DOSBox counts them exactly with
// cputype=pentium_slow and fixed cycles, the only setting the bench uses (a 386 has no RDTSC).
#include "platform/platform.h"

namespace {

uint64_t ReadTimeStampCounter()
{
    uint64_t count;
    // RDTSC: the count in EDX:EAX.
    asm volatile("rdtsc" : "=A"(count));
    return count;
}

}  // namespace

void QuorinMain()
{
    const uint64_t count = ReadTimeStampCounter();
    char text[18];
    for (uint8_t i = 0; i < 16; ++i) text[i] = "0123456789ABCDEF"[uint8_t(count >> (60 - 4 * i)) & 15];
    text[16] = '\r';
    text[17] = '\n';
    DosWriteStdout(text, sizeof text);
    DosExit(0);
}
