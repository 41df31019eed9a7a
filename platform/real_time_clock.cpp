// The real-time clock services of int 1Ah: BCD registers into a date and a time.
#include "platform/real_time_clock.h"

#include "platform/platform.h"

namespace {

enum : uint8_t { ClockVector = 0x1A, ReadTimeFunction = 0x02, ReadDateFunction = 0x04 };

bool IsBcd(uint8_t value) { return (value >> 4) <= 9 && (value & 15) <= 9; }
uint8_t FromBcd(uint8_t value) { return uint8_t((value >> 4) * 10 + (value & 15)); }

// Carry is set first: a clock that does not answer leaves it set.
bool ReadClock(uint8_t function, Registers& regs)
{
    regs = Registers{};
    regs.a.h = function;
    regs.carry = 1;
    CallInterrupt(ClockVector, regs);
    return !regs.carry && IsBcd(regs.c.h) && IsBcd(regs.c.l) && IsBcd(regs.d.h) && IsBcd(regs.d.l);
}

}  // namespace

bool ReadRealTimeClock(ClockDateTime& time)
{
    time = ClockDateTime{};
    Registers date;
    Registers clock;
    if (!ReadClock(ReadDateFunction, date) || !ReadClock(ReadTimeFunction, clock)) return false;
    time.year = uint16_t(FromBcd(date.c.h) * 100 + FromBcd(date.c.l));
    time.month = FromBcd(date.d.h);
    time.day = FromBcd(date.d.l);
    time.hour = FromBcd(clock.c.h);
    time.minute = FromBcd(clock.c.l);
    time.second = FromBcd(clock.d.h);
    return true;
}
