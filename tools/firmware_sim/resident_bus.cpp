// The resident simulator's bus: FS-based physical access, stores in extended memory, and the files
// the Linux side reads, written only while DOS is free to be called.
#include "tools/firmware_sim/resident_bus.h"

#include "platform/dos/dos_resident.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"
#include "sim/log_line.h"
#include "sim/screen_dump.h"
#include "tools/firmware_sim/flat_memory.h"
#include "tools/firmware_sim/rom_window.h"

uint8_t Scratch[ScratchSize];

namespace {

void CopyText(char* to, uint16_t size, const char* first, const char* second)
{
    const char* parts[] = {first, second};
    uint16_t n = 0;
    for (const char* part : parts) {
        while (*part != '\0' && n + 1 < size) to[n++] = *part++;
    }
    to[n] = '\0';
}

bool IsAbsolute(const char* path) { return path[0] == '\\' || (path[0] != '\0' && path[1] == ':'); }

// `path` as DOS finds it from any current folder: a relative one starts in the folder FWSIM loaded in.
void FullPath(char* to, uint16_t size, const char* path)
{
    char folder[80];
    DosCurrentFolder(folder);
    CopyText(to, size, IsAbsolute(path) ? "" : folder, path);
}

// Creates the file empty, or empties it; false when DOS cannot.
bool CreateEmpty(const char* path)
{
    const int16_t handle = DosCreateFile(path);
    if (handle < 0) return false;
    DosCloseFile(handle);
    return true;
}

// The mailbox's header, password and one bank, rounded up.
enum : uint32_t { MailboxSpan = 0x2000 };

uint32_t RoundToBank(uint32_t bytes) { return (bytes + FlashBankSize - 1) / FlashBankSize * FlashBankSize; }

// The bank at `offset`, or what is left of the flash when that is less.
uint16_t BankPiece(uint32_t flashSize, uint32_t offset)
{
    return flashSize - offset < FlashBankSize ? uint16_t(flashSize - offset) : uint16_t(FlashBankSize);
}

enum : uint8_t { DosVector = 0x21, DosWriteFunction = 0x40 };

// The bytes at `segment`:0 to the file; false unless DOS took them all.
bool WriteFromSegment(int16_t handle, uint16_t segment, uint16_t count)
{
    Registers regs{};
    regs.a.h = DosWriteFunction;
    regs.b.x = uint16_t(handle);
    regs.c.x = count;
    regs.ds = segment;
    CallInterrupt(DosVector, regs);
    return !regs.carry && regs.a.x == count;
}

}  // namespace

const char* ResidentBus::PlaceStores(const MachineProfile& profile)
{
    flashSize_ = profile.flashSize;
    stagingBase_ = FlashStoreBase + RoundToBank(flashSize_);
    const uint32_t end = stagingBase_ + RoundToBank(flashSize_);
    const uint32_t mailboxEnd = profile.mailboxAddress + MailboxSpan;
    if (profile.mailbox && profile.mailboxAddress < end && mailboxEnd > FlashStoreBase)
        return "the mailbox address lies in the simulator's flash stores";
    // Memory that is not there reads back as something else.
    const uint32_t probe = end - 4;
    FlatWrite32(probe, 0x5AA5C33Cu);
    if (FlatRead32(probe) != 0x5AA5C33Cu) return "too little memory for the flash stores (memsize=63)";
    FlatFill(stagingBase_, 0xFF, flashSize_);
    blockSegment_ = DosAllocateHigh(BlockBytes);
    return blockSegment_ != 0 ? nullptr : "too little conventional memory for the flash file's writes";
}

const char* ResidentBus::LoadFlash(const char* path)
{
    FlatFill(FlashStoreBase, 0xFF, flashSize_);
    if (path[0] == '\0') return nullptr;
    FullPath(flashPath_, sizeof flashPath_, path);
    const int16_t handle = DosOpenFile(flashPath_);
    if (handle < 0) {
        if (!CreateEmpty(flashPath_)) return ": cannot create it";
        for (uint16_t bank = 0; uint32_t(bank) * FlashBankSize < flashSize_; ++bank) MarkChanged(bank);
        WriteChangedBanks();
        return nullptr;
    }
    uint32_t size = 0;
    const char* problem = nullptr;
    if (!DosSeekEnd(handle, size) || size != flashSize_) problem = ": its size is not flash_size";
    for (uint32_t done = 0; problem == nullptr && done < flashSize_;) {
        const uint16_t piece = BankPiece(flashSize_, done);
        if (!DosSeekFile(handle, done) || DosReadFile(handle, Scratch, piece) != piece) {
            problem = ": cannot read it";
            break;
        }
        FlatCopyOut(Scratch, FlashStoreBase + done, piece);
        done += piece;
    }
    DosCloseFile(handle);
    return problem;
}

const char* ResidentBus::StartLog(const char* path)
{
    FullPath(logPath_, sizeof logPath_, path);
    return CreateEmpty(logPath_) ? nullptr : "cannot create the log file";
}

void ResidentBus::ShowRunningHeader(uint32_t address)
{
    const uint32_t offset = address - (0u - flashSize_);
    uint8_t header[IdentityHeaderSize];
    FlatCopyIn(FlashStoreBase + offset, header, IdentityHeaderSize);
    // A video mode set (the full-screen interface makes one) puts the frame buffer back where it was.
    OpenRomWindow(address);
    ShowInRomWindow(address, header, IdentityHeaderSize);
}

void ResidentBus::SetDosContext(uint16_t psp, uint32_t inDosFlag)
{
    psp_ = psp;
    inDosFlag_ = inDosFlag;
}

uint32_t ResidentBus::StoreAddress(SimStore store, uint32_t offset) const
{
    return (store == FlashStore ? uint32_t(FlashStoreBase) : stagingBase_) + offset;
}

uint8_t ResidentBus::ReadByte(uint32_t address) { return FlatRead8(address); }

void ResidentBus::WriteByte(uint32_t address, uint8_t value) { FlatWrite8(address, value); }

void ResidentBus::ReadMemory(uint32_t address, uint8_t* bytes, uint16_t count) { FlatCopyIn(address, bytes, count); }

void ResidentBus::WriteMemory(uint32_t address, const uint8_t* bytes, uint16_t count)
{
    FlatCopyOut(bytes, address, count);
}

void ResidentBus::ReadStore(SimStore store, uint32_t offset, uint8_t* bytes, uint16_t count)
{
    FlatCopyIn(StoreAddress(store, offset), bytes, count);
}

void ResidentBus::WriteStore(SimStore store, uint32_t offset, const uint8_t* bytes, uint16_t count)
{
    PutInStore(ProgramLinear(bytes), store, offset, count);
}

void ResidentBus::CopyStoreToMemory(SimStore store, uint32_t offset, uint32_t address, uint32_t count)
{
    FlatMove(StoreAddress(store, offset), address, count);
}

void ResidentBus::CopyMemoryToStore(uint32_t address, SimStore store, uint32_t offset, uint32_t count)
{
    PutInStore(address, store, offset, count);
}

void ResidentBus::CopyStore(SimStore from, SimStore to, uint32_t offset, uint32_t count)
{
    PutInStore(StoreAddress(from, offset), to, offset, count);
}

uint32_t ResidentBus::SumMemory(uint32_t address, uint32_t count) { return FlatSum(address, count); }

uint32_t ResidentBus::SumStore(SimStore store, uint32_t offset, uint32_t count)
{
    return FlatSum(StoreAddress(store, offset), count);
}

void ResidentBus::PutInStore(uint32_t source, SimStore store, uint32_t offset, uint32_t count)
{
    const uint32_t target = StoreAddress(store, offset);
    if (store != FlashStore) {
        FlatMove(source, target, count);
        return;
    }
    // Comparing first would cost as much as the move; a bank written unchanged only costs its share
    // of a large write.
    FlatMove(source, target, count);
    if (count == 0) return;
    for (uint32_t bank = offset / FlashBankSize; bank <= (offset + count - 1) / FlashBankSize; ++bank)
        MarkChanged(uint16_t(bank));
}

void ResidentBus::AddPending(const PendingLine& line)
{
    if (pendingCount_ == PendingLines) {
        ++lostLines_;
        return;
    }
    CopyToSegment(&line, blockSegment_, PendingLineOffset(pendingCount_++), sizeof line);
}

void ResidentBus::Record(const LogEntry& entry) { AddPending(PendingLine{entry, nullptr}); }

void ResidentBus::Fault(const char* reason)
{
    AddPending(PendingLine{LogEntry{}, reason});
    halted_ = true;
}

void ResidentBus::Flush()
{
    if (!Pending() || FlatRead8(inDosFlag_) != 0) return;
    const uint16_t callerPsp = DosCurrentPsp();
    DosSetPsp(psp_);
    WriteChangedBanks();
    WriteLog();
    DosSetPsp(callerPsp);
}

// Text that does not fit waits for the next write of the log; the caller makes room first. Scratch is
// free while the log is written: a flush never runs inside a screen dump or at load.
void ResidentBus::AddLogText(const char* text, uint16_t length)
{
    for (uint16_t i = 0; i < length; ++i) Scratch[logLength_++] = uint8_t(text[i]);
}

void ResidentBus::AddLogLine(const PendingLine& line)
{
    if (line.fault != nullptr) {
        char text[96];
        CopyText(text, sizeof text, "fault: ", line.fault);
        uint16_t length = 0;
        while (text[length] != '\0') ++length;
        AddLogText(text, length);
    } else {
        const LogEntry& entry = line.entry;
        FormattedLine& last = lastLines_[entry.kind % LogKinds];
        if (last.length == 0 || last.entry.kind != entry.kind || last.entry.a != entry.a || last.entry.b != entry.b) {
            last.entry = entry;
            last.length = FormatLogLine(entry, last.text);
        }
        AddLogText(last.text, last.length);
    }
    AddLogText("\r\n", 2);
}

bool ResidentBus::WriteLogText(int16_t handle)
{
    if (logLength_ != 0 && !DosWriteFile(handle, Scratch, logLength_)) return false;
    logLength_ = 0;
    return true;
}

// Closed after each flush, so the Linux side sees every line at once. Lines are formatted only
// now, as many at a time as the text buffer holds; those DOS does not take wait for the next flush.
void ResidentBus::WriteLog()
{
    enum : uint16_t { LongestLine = 96 + 2 };
    const int16_t handle = DosOpenForWriting(logPath_);
    if (handle < 0) return;
    uint32_t size;
    uint16_t done = 0;
    bool written = DosSeekEnd(handle, size);
    while (written && done < pendingCount_) {
        const uint16_t first = done;
        while (done < pendingCount_ && uint32_t(logLength_ + LongestLine) <= LogBufferSize) {
            PendingLine line;
            FlatCopyIn(PendingLineAddress(done++), &line, sizeof line);
            AddLogLine(line);
        }
        written = WriteLogText(handle);
        if (!written) done = first;
    }
    if (written && lostLines_ != 0) {
        static const char Lost[] = "log lines lost: DOS was busy too long\r\n";
        AddLogText(Lost, sizeof Lost - 1);
        if (WriteLogText(handle)) lostLines_ = 0;
    }
    logLength_ = 0;
    if (done != 0 && done < pendingCount_)
        FlatMove(PendingLineAddress(done), PendingLineAddress(0), uint32_t(pendingCount_ - done) * sizeof(PendingLine));
    pendingCount_ = uint16_t(pendingCount_ - done);
    DosCloseFile(handle);
}

// Each run of changed banks goes in writes of up to WriteBackBanks banks. A write that fails leaves
// its banks, and those after them, marked for the next flush.
void ResidentBus::WriteChangedBanks()
{
    if (firstChanged_ >= endChanged_ || flashPath_[0] == '\0') return;
    const int16_t handle = DosOpenForWriting(flashPath_);
    if (handle < 0) return;
    while (firstChanged_ < endChanged_) {
        if (!IsChanged(firstChanged_)) {
            ++firstChanged_;
            continue;
        }
        uint16_t end = uint16_t(firstChanged_ + 1);
        while (end < endChanged_ && end < firstChanged_ + WriteBackBanks && IsChanged(end)) ++end;
        const uint32_t offset = uint32_t(firstChanged_) * FlashBankSize;
        const uint32_t runEnd = uint32_t(end) * FlashBankSize;
        const uint16_t bytes = uint16_t((runEnd < flashSize_ ? runEnd : flashSize_) - offset);
        FlatMove(FlashStoreBase + offset, LinearOfSegment(blockSegment_), bytes);
        if (!DosSeekFile(handle, offset) || !WriteFromSegment(handle, blockSegment_, bytes)) break;
        for (; firstChanged_ < end; ++firstChanged_)
            changedBanks_[firstChanged_ / 8] &= uint8_t(~(1 << firstChanged_ % 8));
    }
    if (firstChanged_ >= endChanged_) {
        firstChanged_ = Banks;
        endChanged_ = 0;
    }
    DosCloseFile(handle);
}

const char* ResidentBus::StartScreenDump(const char* path)
{
    if (path[0] == '\0') return nullptr;
    FullPath(screenPath_, sizeof screenPath_, path);
    return CreateEmpty(screenPath_) ? nullptr : "cannot create the screen dump file";
}

namespace {

// The BIOS data area's video fields, and text memory.
enum : uint32_t {
    PageStartOffset = 0x44E,  // word: where the shown page begins in text memory
    CursorPositions = 0x450,  // a word a page: column, then row
    CursorShape = 0x460,      // word: end line, then start line (bit 5 of it: off)
    ShownPageNumber = 0x462,
    TextMemory = 0xB8000,
};
enum : uint8_t { CursorOff = 0x20 };

uint16_t BiosWord(uint32_t address) { return uint16_t(FlatRead8(address) | FlatRead8(address + 1) << 8); }

// Milliseconds of 1193 timer ticks, by long division in 16-bit steps: the 16-bit build has no
// 64-bit division.
uint32_t TicksToMs(uint64_t ticks)
{
    enum : uint32_t { TicksPerMs = 1193 };
    uint32_t quotient = 0, remainder = 0;
    for (int shift = 48; shift >= 0; shift -= 16) {
        const uint32_t part = remainder << 16 | (uint32_t(ticks >> shift) & 0xFFFF);
        quotient = quotient << 16 | part / TicksPerMs;
        remainder = part % TicksPerMs;
    }
    return quotient;
}

}  // namespace

// Written at once: the program reads keys through the BIOS, never from inside DOS.
void ResidentBus::BeforeScriptedKey(uint8_t number, uint16_t code)
{
    if (screenPath_[0] == '\0' || FlatRead8(inDosFlag_) != 0) return;
    const uint8_t page = FlatRead8(ShownPageNumber);
    const ScreenCursor cursor = {FlatRead8(CursorPositions + 2 * page + 1), FlatRead8(CursorPositions + 2 * page),
                                 uint8_t((FlatRead8(CursorShape + 1) & CursorOff) == 0)};
    FlatCopyIn(TextMemory + BiosWord(PageStartOffset), Scratch, ScreenBytes);
    const uint32_t ms = clock_ == nullptr ? 0 : TicksToMs(clock_->VirtualTicks());
    const uint16_t callerPsp = DosCurrentPsp();
    DosSetPsp(psp_);
    const int16_t handle = DosOpenForWriting(screenPath_);
    uint32_t size;
    if (handle >= 0 && DosSeekEnd(handle, size)) {
        char separator[SeparatorSize];
        DosWriteFile(handle, separator, FormatKeySeparator(number, code, ms, separator));
        char line[DumpLineSize];
        for (uint8_t i = 0; i < DumpLines; ++i) DosWriteFile(handle, line, FormatDumpLine(Scratch, cursor, i, line));
    }
    if (handle >= 0) DosCloseFile(handle);
    DosSetPsp(callerPsp);
}
