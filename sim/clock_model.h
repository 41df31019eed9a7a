// The real-time clock services of int 1Ah the program calls, answering with the profile's fixed time:
// AH=02h (time) and AH=04h (date), in BCD with carry clear, each logged as "int1A 02" or "int1A 04".
// Any other function is logged as "int 1A eax=..." and is a fault, as the video model treats int 10h.
#pragma once

#include <stdint.h>

#include "platform/registers.h"
#include "sim/machine_profile.h"
#include "sim/profile_text.h"
#include "sim/sim_bus.h"

class ClockModel {
public:
    ClockModel(const MachineProfile& profile, SimBus& bus) : profile_(profile), bus_(bus) {}

    // Whether the real-time clock function in AH is modelled; a host may pass the others on.
    static bool Serves(uint8_t ah);
    void HandleInt1A(Registers& regs);

    // Services by AH; public so the dispatch table can name them.
    void ReadTime(Registers& regs);  // 02h: CH hours, CL minutes, DH seconds, DL 0 (no daylight saving)
    void ReadDate(Registers& regs);  // 04h: CH century, CL year, DH month, DL day

private:
    const MachineProfile& profile_;
    SimBus& bus_;
};

// "YYYY-MM-DD HH:MM:SS", years 1980 to 2099, into `clock`; the reason when it is not such a time.
const char* ReadProfileClock(Span value, ProfileClock& clock);
