// The real-time clock's date and time through int 1Ah.
#pragma once

#include <stdint.h>

struct ClockDateTime {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

// Date (AH=04h), then time (AH=02h). False when the clock did not answer (carry) or answered with a
// byte that is not BCD; `time` is then all zeros.
bool ReadRealTimeClock(ClockDateTime& time);
