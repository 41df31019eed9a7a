// What the notebook's models need from their host: memory, and a place to record what happened.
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
};

struct LogEntry {
    uint8_t kind;
    uint16_t a;
    uint32_t b;
};

class SimBus {
public:
    virtual uint8_t ReadByte(uint32_t address) = 0;
    virtual void WriteByte(uint32_t address, uint8_t value) = 0;
    virtual void Record(const LogEntry& entry) = 0;

protected:
    ~SimBus() = default;
};
