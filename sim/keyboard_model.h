// The keyboard BIOS (int 16h): its 15-key buffer and the profile's key script, typed by a patient
// person who presses each key once its time has come and never into a full buffer.
#pragma once

#include <stdint.h>

#include "platform/registers.h"
#include "sim/machine_ports.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

class KeyboardModel {
public:
    KeyboardModel(const MachineProfile& profile, SimBus& bus, MachinePorts& ports)
        : profile_(profile), bus_(bus), ports_(ports)
    {
    }

    // Whether the keyboard BIOS function in AH is modelled; a host may pass the others on.
    static bool Serves(uint8_t ah);
    void HandleInt16(Registers& regs);

    uint8_t KeysWaiting() const { return uint8_t((tail_ - head_) & (BufferSlots - 1)); }
    uint8_t ScriptedKeysLeft() const { return uint8_t(profile_.keyCount - nextScripted_); }
    // A key a person typed on the host's own keyboard: into the buffer as the BIOS takes a keystroke;
    // false when the buffer is full.
    bool TypeKey(uint16_t code) { return Store(code, 0); }

    // Services by AH; public so the dispatch table can name them.
    void ReadKey(Registers& regs);    // 10h: waits for a key
    void KeyStatus(Registers& regs);  // 11h: zero flag set when no key waits
    void StoreKey(Registers& regs);   // 05h: CX into the buffer, AL = 1 when it was full

private:
    enum : uint8_t { BufferSlots = 16 };  // one slot stays free, as in the BIOS: 15 keys

    // `scripted`: the key's number in the script (from 1), 0 for a key the program stored.
    bool Store(uint16_t code, uint8_t scripted);
    void DeliverArrivedKeys();
    uint64_t ArrivalTicks(uint32_t ms) const;

    const MachineProfile& profile_;
    SimBus& bus_;
    MachinePorts& ports_;
    uint16_t buffer_[BufferSlots] = {};
    uint8_t scripted_[BufferSlots] = {};
    uint8_t head_ = 0;
    uint8_t tail_ = 0;
    uint8_t nextScripted_ = 0;
};
