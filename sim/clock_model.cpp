// The real-time clock: a fixed date and time from the profile, as BCD registers.
#include "sim/clock_model.h"

namespace {

// Answers the int 1Ah clock calls with a fixed time from the machine profile. ReadProfileClock
// parses and range-checks the profile text; HandleInt1A looks AH up in ClockServices, logs the
// call and has ReadTime or ReadDate fill CX and DX. Serves searches the same table, so both agree
// on which functions are modelled.
struct ClockService {
    uint8_t ah;
    void (ClockModel::*handler)(Registers&);
};

const ClockService ClockServices[] = {
    {0x02, &ClockModel::ReadTime},
    {0x04, &ClockModel::ReadDate},
};

enum : uint8_t { ClockVector = 0x1A };

// Keeps the last two decimal digits: 2024 gives 2 << 4 | 4 = 0x24. ReadDate can therefore pass the
// whole year for CL.
uint8_t Bcd(uint32_t value) { return uint8_t((value / 10 % 10) << 4 | value % 10); }

// The fields of "YYYY-MM-DD HH:MM:SS": digits, the separator after them, the range they must lie in.
struct ClockField {
    uint8_t digits;
    char separator;  // '\0': the last field
    uint16_t minimum;
    uint16_t maximum;
};

const ClockField ClockFields[] = {
    {4, '-', 1980, 2099}, {2, '-', 1, 12}, {2, ' ', 1, 31}, {2, ':', 0, 23}, {2, ':', 0, 59}, {2, '\0', 0, 59},
};

}  // namespace

bool ClockModel::Serves(uint8_t ah)
{
    for (const ClockService& service : ClockServices) {
        if (service.ah == ah) return true;
    }
    return false;
}

void ClockModel::HandleInt1A(Registers& regs)
{
    for (const ClockService& service : ClockServices) {
        if (service.ah != regs.a.h) continue;
        bus_.Record(LogEntry{LogClock, regs.a.h, 0, 0});
        (this->*service.handler)(regs);
        regs.carry = 0;
        return;
    }
    // No row matched: the registers, carry included, are not changed here.
    bus_.Record(LogEntry{LogInterrupt, ClockVector, regs.a.e, 0});
    bus_.Fault("the program called an int 1Ah function the notebook does not model");
}

void ClockModel::ReadTime(Registers& regs)
{
    const ProfileClock& clock = profile_.clock;
    regs.c.h = Bcd(clock.hour);
    regs.c.l = Bcd(clock.minute);
    regs.d.h = Bcd(clock.second);
    regs.d.l = 0;
}

void ClockModel::ReadDate(Registers& regs)
{
    const ProfileClock& clock = profile_.clock;
    regs.c.h = Bcd(clock.year / 100u);
    regs.c.l = Bcd(clock.year);
    regs.d.h = Bcd(clock.month);
    regs.d.l = Bcd(clock.day);
}

const char* ReadProfileClock(Span value, ProfileClock& clock)
{
    const char* const usage = "expected YYYY-MM-DD HH:MM:SS";
    uint16_t numbers[sizeof ClockFields / sizeof ClockFields[0]];
    const char* p = value.begin;
    uint8_t index = 0;
    for (const ClockField& field : ClockFields) {
        uint16_t number = 0;
        for (uint8_t i = 0; i < field.digits; ++i, ++p) {
            if (p == value.end || *p < '0' || *p > '9') return usage;
            number = uint16_t(number * 10 + (*p - '0'));
        }
        // The end is tested before p is read and moved past the separator. The last field has
        // none, so text after it is caught by the check below the loop.
        if (field.separator != '\0' && (p == value.end || *p++ != field.separator)) return usage;
        if (number < field.minimum || number > field.maximum) return "date or time out of range";
        numbers[index++] = number;
    }
    if (p != value.end) return usage;
    // Written only after every field has passed, so rejected text leaves the caller's clock as it
    // was.
    clock = ProfileClock{numbers[0],          uint8_t(numbers[1]), uint8_t(numbers[2]),
                         uint8_t(numbers[3]), uint8_t(numbers[4]), uint8_t(numbers[5])};
    return nullptr;
}
