// The keyboard BIOS: a ring of 16 slots holding up to 15 keys, filled from the key script as
// virtual time passes.
#include "sim/keyboard_model.h"

namespace {

struct KeyboardService {
    uint8_t ah;
    void (KeyboardModel::*handler)(Registers&);
};

const KeyboardService KeyboardServices[] = {
    {0x10, &KeyboardModel::ReadKey},
    {0x11, &KeyboardModel::KeyStatus},
    {0x05, &KeyboardModel::StoreKey},
};

// The input clock of the PC's timer chip, which makes one virtual tick about 0.84 microseconds.
enum : uint32_t { TimerHz = 1193182 };

}  // namespace

bool KeyboardModel::Serves(uint8_t ah)
{
    for (const KeyboardService& service : KeyboardServices) {
        if (service.ah == ah) return true;
    }
    return false;
}

void KeyboardModel::HandleInt16(Registers& regs)
{
    for (const KeyboardService& service : KeyboardServices) {
        if (service.ah == regs.a.h) {
            (this->*service.handler)(regs);
            return;
        }
    }
    bus_.Record(LogEntry{LogKeyboard, regs.a.h, LogKeyNone, 0});
    bus_.Fault("the program called an int 16h function the notebook does not model");
}

// Split so that only 32-bit divisions are needed.
uint64_t KeyboardModel::ArrivalTicks(uint32_t ms) const
{
    // 1500 ms gives 1193182 + 596591 = 1789773 ticks. The remainder is at most 999, so its product
    // stays below 2^32; multiplying the whole `ms` in 32 bits would overflow from 3600 ms on.
    return uint64_t(ms / 1000) * TimerHz + (ms % 1000) * TimerHz / 1000;
}

bool KeyboardModel::Store(uint16_t code, uint8_t scripted)
{
    // The mask wraps slot 15 to slot 0. Equal head and tail mean empty, so a store that would make
    // them equal is refused as full.
    const uint8_t next = uint8_t((tail_ + 1) & (BufferSlots - 1));
    if (next == head_) return false;
    buffer_[tail_] = code;
    scripted_[tail_] = scripted;
    tail_ = next;
    return true;
}

void KeyboardModel::DeliverArrivedKeys()
{
    // The room test comes first, so the Store below cannot fail and no scripted key is lost; a due
    // key waits in the script until a slot is free.
    while (nextScripted_ < profile_.keyCount && KeysWaiting() < BufferSlots - 1 &&
           ArrivalTicks(profile_.keys[nextScripted_].atMs) <= ports_.VirtualTicks()) {
        Store(profile_.keys[nextScripted_].code, uint8_t(nextScripted_ + 1));
        ++nextScripted_;
    }
}

void KeyboardModel::ReadKey(Registers& regs)
{
    DeliverArrivedKeys();
    if (KeysWaiting() == 0 && nextScripted_ < profile_.keyCount) {
        // The program waits; the person presses the next key when its time comes.
        const uint64_t arrival = ArrivalTicks(profile_.keys[nextScripted_].atMs);
        // Waiting costs no real time: the virtual clock jumps to the arrival, and the second
        // delivery then puts the key into the buffer.
        if (arrival > ports_.VirtualTicks()) ports_.AdvanceTo(arrival);
        DeliverArrivedKeys();
    }
    if (KeysWaiting() == 0) {
        bus_.Record(LogEntry{LogKeyboard, 0x10, LogKeyNone, 0});
        bus_.Fault("the program waits for a key and the key script has none left");
        // Gives the caller a defined AX if Fault returns; the buffer is left alone.
        regs.a.x = 0;
        return;
    }
    // What the person saw when pressing it; keys the program stored itself pass unseen.
    if (scripted_[head_] != 0) bus_.BeforeScriptedKey(scripted_[head_], buffer_[head_]);
    // The key leaves the ring only after the bus was told of it.
    regs.a.x = buffer_[head_];
    head_ = uint8_t((head_ + 1) & (BufferSlots - 1));
    bus_.Record(LogEntry{LogKeyboard, 0x10, regs.a.x, 0});
}

void KeyboardModel::KeyStatus(Registers& regs)
{
    DeliverArrivedKeys();
    const bool waiting = KeysWaiting() != 0;
    // Only a look: the head does not move, so the next ReadKey returns this same key. With none
    // waiting AX is left unchanged.
    regs.zero = waiting ? 0 : 1;
    if (waiting) regs.a.x = buffer_[head_];
    bus_.Record(LogEntry{LogKeyboard, 0x11, waiting ? regs.a.x : uint32_t(LogKeyNone), 0});
}

void KeyboardModel::StoreKey(Registers& regs)
{
    // Scripted keys already due go in first, so they keep their place ahead of the stored key and
    // count towards a full buffer.
    DeliverArrivedKeys();
    const bool stored = Store(regs.c.x, 0);
    regs.a.l = stored ? 0 : 1;
    // A lost key is logged with its code and the LogKeyNone flag together, which DescribeKeyboard
    // takes apart again.
    bus_.Record(LogEntry{LogKeyboard, 0x05, regs.c.x | (stored ? 0u : uint32_t(LogKeyNone)), 0});
}
