// The firmware services of int 15h as the register contract describes them.
//
// Statuses in AH with carry set, beyond those the profile chooses:
//   80h  password refused (the command block's, read and write only, or the mailbox's;
//        E822h BL=06h uses password_refusal_status instead)
//   82h  no command block with signature and checksum in conventional memory
//   83h  unknown command in the command block
//   84h  command block fields out of range: offset + size beyond the flash, offset or size of a
//        write not a multiple of 4096, size 0, a read buffer overlapping the ROM or a write buffer
//        outside conventional memory
//   86h  service not offered
//   87h  the call broke the calling convention: DS not F000h or ECX's upper half not zero on a
//        flash or mailbox command, or no 80-byte buffer at DS:SI for E84Bh
//   88h  read failed (fail_read_pass)
//   89h  bad mailbox header: version, size, offset or password length
//   8Ah  mailbox checksum differs from the bank's data (command 5) or from the buffered bank (10h)
//   8Bh  mailbox command out of order: 5 outside a pass begun by 1, 10h before every bank is buffered
#pragma once

#include <stdint.h>

#include "platform/registers.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

// Conventional memory the flash service searches for the command block.
enum : uint32_t { ConventionalMemoryEnd = 0xA0000 };
enum : uint32_t { FlashBankSize = 4096, MailboxHeaderSize = 16, IdentityHeaderSize = 32 };
// The password field of the command block, and the most a mailbox header may carry.
enum : uint16_t { PasswordFieldSize = 66 };

class FirmwareModel {
public:
    FirmwareModel(const MachineProfile& profile, SimBus& bus) : profile_(profile), bus_(bus) {}

    // Whether the firmware offers the function in AX (with its selector in BL or BX); a host may
    // pass the others on to whatever answered int 15h before it.
    static bool Serves(const Registers& regs);

    // `buffer` is what DS:SI points at for the calls that take one (may be null otherwise).
    void HandleInt15(Registers& regs, uint8_t* buffer, uint16_t bufferSize);

    // Where E84Bh BX=5 places the running BIOS's header, just below 4 GB; false when it answers
    // without one (the profile says so, or the flash is too small for the header at its offset).
    bool RunningHeaderAddress(uint32_t& address) const;

    uint16_t InformationCommands() const { return infoCommands_; }
    uint16_t CmosResets() const { return cmosResets_; }
    uint16_t ReadPasses() const { return readPass_; }

    // Handlers, one per service; public so the dispatch table can name them.
    void BoardId(Registers& regs);
    void VerifyPassword(Registers& regs);
    void FlashBegin(Registers& regs);
    void FlashEnd(Registers& regs);
    void FlashCommand(Registers& regs);
    void Region2Answer(Registers& regs);
    void Regions(Registers& regs);
    void WritePreStep(Registers& regs);
    void PowerCycle(Registers& regs);
    void PowerOff(Registers& regs);
    void CmosReset(Registers& regs);
    void OneWayQuery(Registers& regs);
    void IdentityHeader(Registers& regs);
    void IdentityNames(Registers& regs);
    void MailboxPresence(Registers& regs);
    void MailboxBegin(Registers& regs);
    void MailboxEnd(Registers& regs);
    void MailboxTake(Registers& regs);
    void MailboxProgram(Registers& regs);
    void PowerStatus(Registers& regs);

    // Flash commands of the command block, by command number.
    void InformationCommand(Registers& regs, uint32_t block);
    void ReadCommand(Registers& regs, uint32_t block);
    void WriteCommand(Registers& regs, uint32_t block);

private:
    // A function the firmware lacks returns with registers and flags untouched.
    bool Lacks(uint16_t function) const;
    // Address of a block with a valid signature and checksum, or 0: the one found last while it stays
    // valid, else the first in conventional memory.
    uint32_t FindCommandBlock();
    bool IsCommandBlock(uint32_t address);
    bool PasswordMatches(const uint8_t* bytes, uint16_t size) const;
    bool BlockPasswordValid(uint32_t block);
    bool FlashCallValid(Registers& regs);
    bool MailboxCallValid(Registers& regs);
    bool MailboxHeaderValid(Registers& regs, uint32_t& bank, uint32_t& checksum, uint16_t& passwordLength);
    // How often a fault rule let its bank's write go well, and how often it struck.
    struct FaultCount {
        uint16_t passed;
        uint16_t struck;
    };
    bool BankFaultStrikes(const BankFault& rule, FaultCount& count, uint32_t firstBank, uint32_t banks,
                          Registers& regs);
    // A fail_write rule that fails the write of banks [first, first + banks); it answers the call.
    bool WriteFaultStrikes(uint32_t firstBank, uint32_t banks, Registers& regs);
    bool LieStrikes(uint32_t bank);
    // Programs banks [first, first + banks) from memory at `source` (or, fromStaging, from the
    // staging store), as the faults of the profile let it: false when the power went first.
    bool ProgramBanks(uint32_t firstBank, uint32_t banks, uint32_t source, bool fromStaging);
    void PowerDown(Registers& regs, PowerDownKind kind);
    uint32_t Read32(uint32_t address);
    bool CorruptsThisPass() const;
    uint16_t FlashBanks() const { return uint16_t(profile_.flashSize / FlashBankSize); }

    enum : uint16_t { MaxBanks = FlashSizeLimit / FlashBankSize };

    const MachineProfile& profile_;
    SimBus& bus_;
    uint8_t* buffer_ = nullptr;
    uint16_t bufferSize_ = 0;
    uint16_t infoCommands_ = 0;
    uint16_t cmosResets_ = 0;
    uint16_t readPass_ = 0;
    uint32_t lastCommandBlock_ = 0;
    FaultCount writeFaults_[WriteFaultLimit] = {};
    FaultCount bufferFaults_ = {};
    uint16_t lies_ = 0;
    bool acLost_ = false;
    bool passOpen_ = false;
    uint16_t bufferedBanks_ = 0;
    uint8_t buffered_[MaxBanks / 8] = {};
    uint8_t password_[PasswordFieldSize] = {};
};
