// The I/O ports Quorin touches: timer channel 2 and port 61h, port 92h, the CMOS upper bank,
// the board controller. Time is virtual: a wait costs no real time.
#pragma once

#include <stdint.h>

#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

class MachinePorts {
public:
    MachinePorts(const MachineProfile& profile, SimBus& bus);

    void Out(uint16_t port, uint8_t value);
    uint8_t In(uint16_t port);

    uint64_t VirtualTicks() const { return ticks_; }
    // Time passes while the program waits for something outside the ports (a key), in the BIOS, which
    // waits with interrupts enabled.
    void AdvanceTo(uint64_t ticks)
    {
        ticks_ = ticks;
        disabledSince_ = ticks;
    }
    // The processor's interrupt flag as the program sets it. Disabled across a whole period of the
    // timer's channel 0 (65536 ticks), the BIOS's clock loses a tick: the model stops the run there.
    void SetInterruptsEnabled(bool enabled);
    bool InterruptsEnabled() const { return interruptsEnabled_; }
    uint8_t Port92() const { return port92_; }
    uint8_t Port61() const { return port61_; }
    uint8_t CmosUpper(uint8_t index) const { return cmosUpper_[index]; }
    uint8_t ControllerLocation7F3B() const { return location7F3B_; }
    uint16_t ControllerCommandReads() const { return commandReads_; }

private:
    void WriteTimerControl(uint8_t value);
    void WriteTimerCount(uint8_t value);
    uint8_t ReadSystemControl();
    void ControllerWrite(uint8_t value);
    uint8_t ControllerRead();
    void FinishControllerCommand();

    const MachineProfile& profile_;
    SimBus& bus_;
    uint64_t ticks_ = 0;
    bool interruptsEnabled_ = true;
    uint64_t disabledSince_ = 0;
    uint8_t port61_ = 0x00;
    uint8_t port92_ = 0x00;
    uint8_t timerMode_ = 0;
    uint16_t timerCount_ = 0;
    bool timerLowWritten_ = false;
    uint64_t timerExpiry_ = 0;
    bool timerArmed_ = false;
    uint8_t cmosIndex_ = 0;
    uint8_t cmosUpper_[256] = {};
    uint8_t controllerIndex_ = 0;
    uint8_t controllerRegisters_[256] = {};
    uint8_t controllerBusy_ = 0;
    uint16_t commandReads_ = 0;
    uint8_t location7F3B_ = 0;
};
