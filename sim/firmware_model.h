// The firmware services of int 15h as the register contract describes them.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

// Conventional memory the flash service searches for the command block.
enum : uint32_t { ConventionalMemoryEnd = 0xA0000 };

class FirmwareModel {
public:
    FirmwareModel(const MachineProfile& profile, SimBus& bus) : profile_(profile), bus_(bus) {}

    // `buffer` is what DS:SI points at for the calls that take one (may be null otherwise).
    void HandleInt15(Registers& regs, uint8_t* buffer, uint16_t bufferSize);

    uint16_t InformationCommands() const { return infoCommands_; }

    // Handlers, one per service; public so the dispatch table can name them.
    void BoardId(Registers& regs);
    void VerifyPassword(Registers& regs);
    void FlashCommand(Registers& regs);
    void Region2Answer(Registers& regs);
    void Regions(Registers& regs);
    void Mailbox(Registers& regs);
    void PowerStatus(Registers& regs);

private:
    // Address of the first block with a valid signature and checksum, or 0.
    uint32_t FindCommandBlock();
    bool PasswordMatches(const uint8_t* bytes, uint16_t size, uint16_t stride) const;

    const MachineProfile& profile_;
    SimBus& bus_;
    uint8_t* buffer_ = nullptr;
    uint16_t bufferSize_ = 0;
    uint16_t infoCommands_ = 0;
};
