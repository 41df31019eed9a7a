// The I/O ports Quorin touches, with virtual time for timer channel 2.
#include "sim/machine_ports.h"

namespace {

enum : uint8_t {
    // A control word on port 43h: bits 7-6 the channel, 5-4 how the count is written (0: a latch
    // command), 3-1 the mode, 0 BCD counting.
    ChannelBits = 0xC0,
    Channel2 = 0x80,
    AccessBits = 0x30,
    AccessLatch = 0x00,
    AccessLow = 0x10,
    AccessHigh = 0x20,
    ModeBits = 0x0E,
    OneShotMode = 0x00,
    BcdBit = 0x01,
    Timer2Gate = 0x01,
    Timer2Output = 0x20,
    ControllerCommand = 0x82,
    ControllerLocationHigh = 0x84,
    ControllerLocationLow = 0x85,
    ControllerData = 0x86,
};

// Channel 0 interrupts once a count of 65536: the BIOS's clock.
enum : uint32_t { ClockTickPeriod = 65536 };

}  // namespace

MachinePorts::MachinePorts(const MachineProfile& profile, SimBus& bus) : profile_(profile), bus_(bus)
{
    cmosUpper_[0xF1] = profile.cmosUpperF1;
    location7F3B_ = profile.boardControllerLocation7F3B;
}

void MachinePorts::Out(uint16_t port, uint8_t value)
{
    bus_.Record(LogEntry{LogPortOut, port, value, 0});
    switch (port) {
    case 0x43: WriteTimerControl(value); break;
    case 0x42: WriteTimerCount(value); break;
    case 0x61: port61_ = value & 0x0F; break;
    case 0x92: port92_ = value; break;
    case 0x72: cmosIndex_ = value; break;
    case 0x73: cmosUpper_[cmosIndex_] = value; break;
    case 0x200: controllerIndex_ = value; break;
    case 0x201: ControllerWrite(value); break;
    default: break;
    }
}

uint8_t MachinePorts::In(uint16_t port)
{
    uint8_t value = 0xFF;
    switch (port) {
    case 0x61: value = ReadSystemControl(); break;
    case 0x92: value = port92_; break;
    case 0x73: value = cmosUpper_[cmosIndex_]; break;
    case 0x201: value = ControllerRead(); break;
    default: break;
    }
    bus_.Record(LogEntry{LogPortIn, port, value, 0});
    return value;
}

void MachinePorts::SetInterruptsEnabled(bool enabled)
{
    if (interruptsEnabled_ && !enabled) disabledSince_ = ticks_;
    interruptsEnabled_ = enabled;
}

// Channels 0 and 1 are the BIOS's clock and the memory refresh, and the program's waits need channel 2
// counting once down (mode 0) in binary: anything else is a program that cannot wait as it means to.
void MachinePorts::WriteTimerControl(uint8_t value)
{
    if ((value & ChannelBits) != Channel2)
        return bus_.Fault("the program wrote a control word for a timer channel other than 2");
    if ((value & AccessBits) == AccessLatch) return;  // latches the count for a read: nothing changes
    if ((value & ModeBits) != OneShotMode)
        return bus_.Fault("the program set timer channel 2 to a mode other than 0: its waits need mode 0");
    if ((value & BcdBit) != 0)
        return bus_.Fault("the program set timer channel 2 to count in BCD: its waits count in binary");
    timerMode_ = value;
    timerLowWritten_ = false;
    timerArmed_ = false;
}

// The count as the control word said it comes: its low byte, its high byte, or both, low first. Mode 0:
// the output goes high once the count has run down; a count of 0 means 65536.
void MachinePorts::WriteTimerCount(uint8_t value)
{
    const uint8_t access = timerMode_ & AccessBits;
    if (access == AccessLatch) return bus_.Fault("the program wrote timer channel 2's count before its mode");
    if (access == AccessLow || (access != AccessHigh && !timerLowWritten_)) {
        timerCount_ = value;
        timerLowWritten_ = access != AccessLow;
        if (timerLowWritten_) return;
    } else {
        timerCount_ = uint16_t((access == AccessHigh ? 0 : timerCount_) | value << 8);
        timerLowWritten_ = false;
    }
    timerExpiry_ = ticks_ + (timerCount_ == 0 ? 65536u : timerCount_);
    timerArmed_ = true;
}

// A poll of port 61h lasts until the next change of the timer output, so waits end at once
// in real time while the virtual clock moves by exactly the programmed count.
uint8_t MachinePorts::ReadSystemControl()
{
    const bool counting = timerArmed_ && (port61_ & Timer2Gate);
    if (counting && ticks_ < timerExpiry_) ticks_ = timerExpiry_;
    if (!interruptsEnabled_ && ticks_ - disabledSince_ >= ClockTickPeriod)
        bus_.Fault("interrupts stayed disabled for a whole tick of the BIOS's clock, which loses it");
    const bool output = counting && ticks_ >= timerExpiry_;
    return uint8_t(port61_ | (output ? Timer2Output : 0));
}

void MachinePorts::ControllerWrite(uint8_t value)
{
    controllerRegisters_[controllerIndex_] = value;
    if (controllerIndex_ == ControllerCommand && value != 0) controllerBusy_ = profile_.boardControllerBusyReads;
}

uint8_t MachinePorts::ControllerRead()
{
    if (controllerIndex_ != ControllerCommand) return controllerRegisters_[controllerIndex_];
    ++commandReads_;
    if (profile_.boardControllerStuck) return 0xFF;
    if (controllerBusy_ > 0) {
        --controllerBusy_;
        return controllerRegisters_[ControllerCommand];
    }
    FinishControllerCommand();
    return 0;
}

// Only location 7F3Bh is modelled; other locations read as zero and ignore stores.
void MachinePorts::FinishControllerCommand()
{
    const uint8_t command = controllerRegisters_[ControllerCommand];
    controllerRegisters_[ControllerCommand] = 0;
    const bool addressed =
        controllerRegisters_[ControllerLocationHigh] == 0x7F && controllerRegisters_[ControllerLocationLow] == 0x3B;
    if (command == 0x01) controllerRegisters_[ControllerData] = addressed ? location7F3B_ : 0;
    if (command == 0x02 && addressed) location7F3B_ = controllerRegisters_[ControllerData];
}
