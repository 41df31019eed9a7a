// Busy waits on timer channel 2 through ports 61h, 42h and 43h.
#include "platform/timer.h"

#include "platform/platform.h"

namespace {

// Spins on the channel 2 output bit of port 61h, with interrupts off for the length of one wait.
// EnableTimerGate has to run first, since the counter stands still while its gate is off; DelayMs
// repeats waits of 1193 ticks.
enum : uint16_t { SystemControlPort = 0x61, Channel2DataPort = 0x42, TimerModePort = 0x43 };
enum : uint8_t {
    Timer2Gate = 0x01,
    SpeakerData = 0x02,
    Timer2Output = 0x20,
    Channel2OneShotLowHigh = 0xB0,
};

}  // namespace

void EnableTimerGate()
{
    const uint32_t flags = DisableInterrupts();
    const uint8_t control = InPort8(SystemControlPort);
    OutPort8(SystemControlPort, uint8_t((control & ~SpeakerData) | Timer2Gate));
    InPort8(SystemControlPort);  // I/O delay
    RestoreInterrupts(flags);
}

void WaitTimerTicks(uint16_t count)
{
    const uint32_t flags = DisableInterrupts();
    // Setting the mode drives the output low, so a high level left by the previous wait cannot end
    // the loop early.
    OutPort8(TimerModePort, Channel2OneShotLowHigh);
    InPort8(SystemControlPort);
    OutPort8(Channel2DataPort, uint8_t(count & 0xFF));
    InPort8(SystemControlPort);
    OutPort8(Channel2DataPort, uint8_t(count >> 8));
    while ((InPort8(SystemControlPort) & Timer2Output) == 0) {}
    RestoreInterrupts(flags);
}

void DelayMs(uint16_t milliseconds)
{
    for (uint16_t i = 0; i < milliseconds; ++i) WaitTimerTicks(TimerTicksPerMs);
}
