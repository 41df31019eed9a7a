// Millisecond waits: one channel-2 one-shot of 1193 ticks per millisecond.
#include "tui/delay.h"

#include "platform/timer.h"

void DelayMs(uint16_t milliseconds)
{
    for (uint16_t i = 0; i < milliseconds; ++i) WaitTimerTicks(TimerTicksPerMs);
}
