// What the notebook's models need from their host: memory, the flash-sized stores, a place to record
// what happened, and the ways a run can stop.
#pragma once

#include <stdint.h>

enum LogKind : uint8_t {
    LogFirmwareCall,  // a = AX, b = EBX as the call came in
    LogInterrupt,     // another software interrupt: a = vector, b = EAX
    LogPortOut,       // a = port, b = value
    LogPortIn,        // a = port, b = value read
    LogFlatMode,      // b = 1 on, 0 off
    LogAllocate,      // a = segment (0 = refused), b = bytes
    LogFree,          // a = segment
    LogExit,          // b = exit code
    LogHookVector,    // a = interrupt vector the program takes over
    LogWaitForever,   // the program waits until the machine is switched off
    LogKeyboard,      // a = AH of the int 16h call, b = key code | LogKeyNone
    LogPowerDown,     // b = PowerDownKind
    LogOutput,        // a = bytes the program wrote to standard output
    LogFlashCommand,  // the block the flash service carries out: a = command, b = flash offset
    LogVideo,         // an int 10h call the video log keeps (sim/video_model.h): a = AX, b = BX << 16 | CX
    LogBell,          // the video BIOS sounded the bell
    LogClock,         // a real-time clock read the clock model serves: a = AH of the int 1Ah call
};

// In b of a LogKeyboard entry: status found no key waiting, or a stuffed key was lost.
enum : uint32_t { LogKeyNone = 0x10000 };

// Asked of the firmware (cycle, off), or a fault of the machine's own (power lost mid-write).
enum PowerDownKind : uint8_t { PowerDownCycle = 1, PowerDownOff = 2, PowerDownLost = 3 };

struct LogEntry {
    uint8_t kind;
    uint16_t a;
    uint32_t b;
    uint32_t ms;  // virtual time since the machine started, stamped by the host
};

// The flash contents and the mailbox's staging copy: flash_size bytes each, kept where the host
// has room (extended memory under DOS). The models check offsets before they call.
enum SimStore : uint8_t { FlashStore, StagingStore };

class SimBus {
public:
    virtual uint8_t ReadByte(uint32_t address) = 0;
    virtual void WriteByte(uint32_t address, uint8_t value) = 0;
    // A range of physical memory at once; a host with a faster way than a byte at a time overrides them.
    virtual void ReadMemory(uint32_t address, uint8_t* bytes, uint16_t count)
    {
        for (uint16_t i = 0; i < count; ++i) bytes[i] = ReadByte(address + i);
    }
    virtual void WriteMemory(uint32_t address, const uint8_t* bytes, uint16_t count)
    {
        for (uint16_t i = 0; i < count; ++i) WriteByte(address + i, bytes[i]);
    }
    virtual void ReadStore(SimStore store, uint32_t offset, uint8_t* bytes, uint16_t count) = 0;
    virtual void WriteStore(SimStore store, uint32_t offset, const uint8_t* bytes, uint16_t count) = 0;
    // Whole ranges between memory and the stores, and 32-bit sums of their little-endian words
    // (`count` a multiple of 4). By default a chunk at a time through the calls above; a host that
    // can move memory in bulk overrides them.
    virtual void CopyStoreToMemory(SimStore store, uint32_t offset, uint32_t address, uint32_t count);
    virtual void CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count);
    virtual void CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count);
    virtual uint32_t SumMemory(uint32_t address, uint32_t count);
    virtual uint32_t SumStore(SimStore store, uint32_t offset, uint32_t count);
    virtual void Record(const LogEntry& entry) = 0;
    // The run ends here; a host that cannot stop at once returns and the model goes on harmlessly.
    virtual void Fault(const char* reason) = 0;
    virtual void PowerDown(PowerDownKind kind) = 0;
    // The keyboard BIOS is about to hand key `number` of the script (from 1) to the program: the
    // moment a host that records the screen takes its dump.
    virtual void BeforeScriptedKey(uint8_t /*number*/, uint16_t /*code*/) {}
    // The program chose the page on view.
    virtual void AfterPageShown() {}

protected:
    ~SimBus() = default;
};
