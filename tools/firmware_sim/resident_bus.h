// What the notebook's models stand on inside DOSBox: physical memory through FS, the flash and its
// staging copy in extended memory, the running header below 4 GB, the flash file and the call log
// on the mounted drive. Log lines and changed banks wait for the next flush: DOSBox charges each
// file write by its bytes up to the end of the current millisecond, so a few large writes cost far
// less than one per bank and one per line. What waits lies in one block of conventional memory, not in
// the simulator's resident segment.
#pragma once

#include <stdint.h>

#include "platform/platform.h"
#include "sim/firmware_model.h"
#include "sim/log_line.h"
#include "sim/machine_ports.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"

enum : uint32_t {
    // Above the program's work areas and the default mailbox; the staging store follows the flash.
    FlashStoreBase = 0x02200000,
    ScratchSize = FlashBankSize,
    // The most banks one DOS write carries: CX counts bytes in 16 bits.
    WriteBackBanks = 15,
};

// Load-time and flush buffer: profile text, key script, flash file pieces, the screen of a dump, the
// text of the log as it is written.
extern uint8_t Scratch[ScratchSize];

class ResidentBus : public SimBus {
public:
    // Places both stores and checks that memory holds them, and takes the block of conventional memory
    // for the flash file's writes and the log; null, or what is wrong.
    const char* PlaceStores(const MachineProfile& profile);
    // Fills the flash from `path` (empty: erased, for this run only); a missing file is an erased
    // flash and is created. Null, or what is wrong, said after the file's name.
    const char* LoadFlash(const char* path);
    const char* StartLog(const char* path);
    // Puts the flash bytes the running BIOS's header occupies at `address`, where the program reads them.
    void ShowRunningHeader(uint32_t address);
    // Creates the screen-dump file the profile names; null, or what is wrong.
    const char* StartScreenDump(const char* path);
    // The virtual clock the dumps' separators tell the time by.
    void SetClock(const MachinePorts& ports) { clock_ = &ports; }
    // Appends the shown text page, read from video memory, before a scripted key is handed over.
    void BeforeScriptedKey(uint8_t number, uint16_t code) override;
    // Remembered at load: the simulator's PSP and DOS's InDOS byte.
    void SetDosContext(uint16_t psp, uint32_t inDosFlag);

    // Writes the changed flash banks, then the pending log lines (a reader that waits for a line
    // finds the flash file complete), when DOS may be called.
    void Flush();
    // Whether a flush would write anything.
    bool Pending() const { return pendingCount_ != 0 || lostLines_ != 0 || firstChanged_ < endChanged_; }
    // Whether the pending banks or lines have reached what one flush should carry.
    bool PendingFull() const
    {
        return endChanged_ >= firstChanged_ + WriteBackBanks || pendingCount_ + PendingLinesSpare > PendingLines;
    }
    // The machine has gone down or stopped on a fault: nothing runs on it any more.
    bool Halted() const { return halted_; }

    uint8_t ReadByte(uint32_t address) override;
    void WriteByte(uint32_t address, uint8_t value) override;
    void ReadMemory(uint32_t address, uint8_t* bytes, uint16_t count) override;
    void WriteMemory(uint32_t address, const uint8_t* bytes, uint16_t count) override;
    void ReadStore(SimStore store, uint32_t offset, uint8_t* bytes, uint16_t count) override;
    void WriteStore(SimStore store, uint32_t offset, const uint8_t* bytes, uint16_t count) override;
    void CopyStoreToMemory(SimStore store, uint32_t offset, uint32_t address, uint32_t count) override;
    void CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count) override;
    void CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count) override;
    uint32_t SumMemory(uint32_t address, uint32_t count) override;
    uint32_t SumStore(SimStore store, uint32_t offset, uint32_t count) override;
    void Record(const LogEntry& entry) override;
    void Fault(const char* reason) override;
    void PowerDown(PowerDownKind) override { halted_ = true; }

private:
    // A call-log entry kept until the flush formats it; `fault` instead makes a fault's line.
    struct PendingLine {
        LogEntry entry;
        const char* fault;
    };

    enum : uint16_t {
        Banks = FlashSizeLimit / FlashBankSize,
        BankBits = Banks / 8,
        PendingLines = 256,
        // Room left for the lines of one more call.
        PendingLinesSpare = 8,
        LogKinds = 16,
    };
    // The block: the banks of one write, then the pending lines.
    enum : uint32_t {
        PendingLinesAt = uint32_t(WriteBackBanks) * FlashBankSize,
        BlockBytes = PendingLinesAt + uint32_t(PendingLines) * sizeof(PendingLine),
        LogBufferSize = 2048,
    };
    static_assert(BlockBytes <= 0x10000 && uint32_t(LogBufferSize) <= uint32_t(ScratchSize),
                  "the block is one segment");
    // The last line formatted for each kind of entry: the same entry again is copied, not formatted.
    struct FormattedLine {
        LogEntry entry;
        uint8_t length;
        char text[LogLineSize];
    };

    void MarkChanged(uint16_t bank)
    {
        changedBanks_[bank / 8] |= uint8_t(1 << bank % 8);
        if (bank < firstChanged_) firstChanged_ = bank;
        if (bank >= endChanged_) endChanged_ = uint16_t(bank + 1);
    }
    bool IsChanged(uint16_t bank) const { return (changedBanks_[bank / 8] & (1 << bank % 8)) != 0; }
    void AddLogText(const char* text, uint16_t length);
    void AddLogLine(const PendingLine& line);
    uint16_t PendingLineOffset(uint16_t index) const { return uint16_t(PendingLinesAt + index * sizeof(PendingLine)); }
    uint32_t PendingLineAddress(uint16_t index) const
    {
        return LinearOfSegment(blockSegment_) + PendingLineOffset(index);
    }
    void AddPending(const PendingLine& line);
    // Appends the log text to the file; false when DOS would not take it.
    bool WriteLogText(int16_t handle);
    void WriteLog();
    void WriteChangedBanks();
    uint32_t StoreAddress(SimStore store, uint32_t offset) const;
    // Physical memory at `source` into a store, marking the flash banks it writes.
    void PutInStore(uint32_t source, SimStore store, uint32_t offset, uint32_t count);

    uint32_t flashSize_ = 0;
    uint32_t stagingBase_ = 0;
    uint8_t changedBanks_[BankBits] = {};
    // The banks to write lie in [firstChanged_, endChanged_): a flush looks at those only.
    uint16_t firstChanged_ = Banks;
    uint16_t endChanged_ = 0;
    uint16_t blockSegment_ = 0;
    uint16_t pendingCount_ = 0;
    FormattedLine lastLines_[LogKinds] = {};
    uint16_t logLength_ = 0;
    uint16_t lostLines_ = 0;
    char flashPath_[ProfilePathSize + 80] = {};
    char logPath_[96] = {};
    uint16_t psp_ = 0;
    uint32_t inDosFlag_ = 0;
    bool halted_ = false;
    char screenPath_[96] = {};
    const MachinePorts* clock_ = nullptr;
};
