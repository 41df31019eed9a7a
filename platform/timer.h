// Busy waits on timer channel 2 (1 193 182 Hz, mode 0 one-shot), and milliseconds made of them.
#pragma once

#include <stdint.h>

enum : uint16_t { TimerTicksPerMs = 1193 };

// Gate of channel 2 on, speaker data off. Must run before the first wait.
void EnableTimerGate();
void WaitTimerTicks(uint16_t count);
void DelayMs(uint16_t milliseconds);
