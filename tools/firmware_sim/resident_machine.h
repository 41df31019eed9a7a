// The notebook the resident simulator runs: one profile, the bus, and the same models the host uses.
#pragma once

#include <stdint.h>

#include "sim/clock_model.h"
#include "sim/firmware_model.h"
#include "sim/keyboard_model.h"
#include "sim/machine_ports.h"
#include "sim/machine_profile.h"
#include "tools/firmware_sim/resident_bus.h"

struct ResidentMachine {
    explicit ResidentMachine(const MachineProfile& loaded)
        : profile(loaded),
          firmware(profile, bus),
          ports(profile, bus),
          keyboard(profile, bus, ports),
          clock(profile, bus)
    {
    }

    const MachineProfile& profile;
    ResidentBus bus;
    FirmwareModel firmware;
    MachinePorts ports;  // only its virtual clock: DOSBox owns the real ports
    KeyboardModel keyboard;
    ClockModel clock;  // the time the host build's notebook gives, so both runs write the same record
};

// The profile the simulator runs on: read into at load, the machine's from then on. Kept out of the
// stack the simulator loads on, where a copy would cost as much again.
extern MachineProfile LoadedProfile;

// Built on LoadedProfile once it is read, so the models see its values from the start.
ResidentMachine& StartMachine();

// Takes over int 15h, int 16h and int 1Ah for `machine`; the previous handlers get every function it
// does not serve.
// Where the processor has a time-stamp counter, the handlers add up the cycles they take.
void HookInterrupts(ResidentMachine& machine);

enum class HandlerTime : uint8_t { Timed, NotTimed, NotResident };
// The cycles the resident copy of this program has spent in its handlers since it loaded. Needs FS flat.
HandlerTime ResidentHandlerTime(uint64_t& cycles);
