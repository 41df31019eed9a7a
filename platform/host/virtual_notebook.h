// The notebook the host build runs on: the portable models plus host storage for memory and the log.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/firmware_model.h"
#include "sim/machine_ports.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

// A misuse of the machine that real hardware would punish (lost data, a crash): the run stops.
struct MachineFault {
    std::string what;
};

class VirtualNotebook : public SimBus {
public:
    explicit VirtualNotebook(const MachineProfile& profile);

    uint8_t ReadByte(uint32_t address) override;
    void WriteByte(uint32_t address, uint8_t value) override;
    void Record(const LogEntry& entry) override { log_.push_back(entry); }

    // Physical access as the program sees it: needs flat real mode above 64 KB; A20 from port 92h.
    uint8_t ProgramRead(uint32_t address);
    void ProgramWrite(uint32_t address, uint8_t value);

    uint16_t Allocate(uint32_t bytes);
    void Free(uint16_t segment);
    uint16_t BlocksInUse() const { return uint16_t(blocks_.size()); }

    void SetFlatMode(bool on);
    bool FlatMode() const { return flatMode_; }
    uint16_t FlatModeChanges() const { return flatModeChanges_; }

    const MachineProfile& Profile() const { return profile_; }
    FirmwareModel& Firmware() { return firmware_; }
    MachinePorts& Ports() { return ports_; }
    const std::vector<LogEntry>& Log() const { return log_; }

private:
    uint32_t ProgramAddress(uint32_t address) const;

    MachineProfile profile_;
    FirmwareModel firmware_;
    MachinePorts ports_;
    std::map<uint32_t, std::vector<uint8_t>> pages_;
    std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs
    std::vector<LogEntry> log_;
    bool flatMode_ = false;
    uint16_t flatModeChanges_ = 0;
};

// The notebook the host binding of the platform talks to, and the program's arguments.
VirtualNotebook& Notebook();
void InstallNotebook(std::unique_ptr<VirtualNotebook> notebook, std::vector<std::string> arguments);

// Where the program's standard output goes: the terminal, or a capture for tests.
void CaptureStdout(std::string* capture);

// Thrown by WaitForever: the program will never go on by itself.
struct ProgramWaitsForever {};

// Thrown by DosExit after the at-exit routines ran.
struct ProgramExit {
    uint8_t code;
};
