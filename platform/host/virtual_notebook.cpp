// The notebook the host build runs on: sparse physical memory, the flash, DOS blocks, flat real mode state.
#include "platform/host/virtual_notebook.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>
#include <utility>

#include "platform/host/smbios_tables.h"
#include "sim/screen_dump.h"

namespace {

enum : uint32_t { PageSize = 4096 };
// DOS blocks are handed out from here up to the end of conventional memory.
enum : uint16_t { FirstBlockSegment = 0x2000, ConventionalEndSegment = 0xA000 };

}  // namespace

VirtualNotebook::VirtualNotebook(const MachineProfile& profile)
    : profile_(profile),
      firmware_(profile_, *this),
      ports_(profile_, *this),
      keyboard_(profile_, *this, ports_),
      video_(*this),
      clock_(profile_, *this),
      flash_(profile.flashSize, 0xFF),
      staging_(profile.flashSize, 0xFF)
{
    for (const MemoryBytes& piece : SmbiosTables(profile_))
        for (size_t i = 0; i < piece.bytes.size(); ++i) WriteByte(uint32_t(piece.address + i), piece.bytes[i]);
}

uint8_t VirtualNotebook::ReadByte(uint32_t address)
{
    if (InRom(address)) return flash_[address - (0u - uint32_t(flash_.size()))];
    const uint8_t* page = FindPage(address / PageSize);
    return page == nullptr ? 0 : page[address % PageSize];
}

void VirtualNotebook::WriteByte(uint32_t address, uint8_t value)
{
    if (InRom(address)) throw MachineFault{"write into the BIOS ROM"};
    uint8_t* page = FindPage(address / PageSize);
    if (page == nullptr) {
        pages_[address / PageSize].resize(PageSize);
        page = FindPage(address / PageSize);
    }
    page[address % PageSize] = value;
}

// Transfers walk through memory page by page, a copy or a compare through two places at once: the
// pages found last are looked up first, each in the slot its number picks. The work areas lie whole
// megabytes apart, so the number is mixed first (Fibonacci hashing), not cut to its low bits.
uint8_t* VirtualNotebook::FindPage(uint32_t number)
{
    FoundPage& slot = foundPages_[uint32_t(number * 0x9E3779B1u) >> 29];
    if (slot.page != nullptr && slot.number == number) return slot.page;
    const auto page = pages_.find(number);
    if (page == pages_.end()) return nullptr;
    slot = FoundPage{number, page->second.data()};
    return slot.page;
}

std::vector<uint8_t>& VirtualNotebook::Store(SimStore store, uint32_t offset, uint16_t count)
{
    std::vector<uint8_t>& bytes = store == FlashStore ? flash_ : staging_;
    if (offset > bytes.size() || bytes.size() - offset < count) throw MachineFault{"store access beyond the flash"};
    return bytes;
}

void VirtualNotebook::ReadStore(SimStore store, uint32_t offset, uint8_t* bytes, uint16_t count)
{
    const std::vector<uint8_t>& from = Store(store, offset, count);
    std::copy_n(from.begin() + offset, count, bytes);
}

void VirtualNotebook::WriteStore(SimStore store, uint32_t offset, const uint8_t* bytes, uint16_t count)
{
    std::copy_n(bytes, count, Store(store, offset, count).begin() + offset);
    if (store != FlashStore) return;
    ++flashWrites_;
    // Once a bank: the firmware writes one in pieces.
    if (writePaceMs_ != 0 && offset % FlashBankSize == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(writePaceMs_));
}

// Rounded to the nearest: a key due at N ms arrives at N ms, not N - 1.
uint32_t VirtualNotebook::VirtualMs() const { return uint32_t((ports_.VirtualTicks() * 1000 + 1193182 / 2) / 1193182); }

void VirtualNotebook::Record(const LogEntry& entry)
{
    log_.push_back(entry);
    log_.back().ms = VirtualMs();
}

const std::string* VirtualNotebook::EnvironmentValue(const std::string& name) const
{
    const auto found = environment_.find(name);
    return found == environment_.end() ? nullptr : &found->second;
}

void VirtualNotebook::LoadFlashFile()
{
    flashAtStart_ = flash_;
    if (profile_.flashFile[0] == '\0') return;
    std::ifstream file(profile_.flashFile, std::ios::binary);
    if (!file) return;  // no file yet: an erased flash
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.size() != flash_.size()) {
        throw MachineFault{"flash file " + std::string(profile_.flashFile) + " holds " + std::to_string(bytes.size()) +
                           " bytes, the flash has " + std::to_string(flash_.size())};
    }
    flash_ = bytes;
    flashAtStart_ = bytes;
}

// Written beside it and renamed over it: a run that is killed while saving leaves the file as it was.
void VirtualNotebook::SaveFlashFile() const
{
    if (profile_.flashFile[0] == '\0') return;
    const std::string name = profile_.flashFile;
    const std::string saving = name + ".saving";
    {
        std::ofstream file(saving, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(flash_.data()), std::streamsize(flash_.size()));
        file.close();
        if (!file) {
            std::remove(saving.c_str());
            throw MachineFault{"cannot write the flash file " + name};
        }
    }
    if (std::rename(saving.c_str(), name.c_str()) != 0) {
        std::remove(saving.c_str());
        throw MachineFault{"cannot write the flash file " + name};
    }
}

uint32_t VirtualNotebook::ProgramAddress(uint32_t address) const
{
    if (!flatMode_ && address > 0xFFFF) throw MachineFault{"physical access above 64 KB without flat real mode"};
    return (ports_.Port92() & 0x02) ? address : (address & ~(uint32_t(1) << 20));
}

uint8_t VirtualNotebook::ProgramRead(uint32_t address) { return ReadByte(ProgramAddress(address)); }

void VirtualNotebook::ProgramWrite(uint32_t address, uint8_t value) { WriteByte(ProgramAddress(address), value); }

// First fit between the blocks in use, within what the profile leaves free.
uint16_t VirtualNotebook::Allocate(uint32_t bytes)
{
    const uint32_t paragraphs = (bytes + 15) / 16;
    uint32_t limit = FirstBlockSegment + profile_.dosFreeMemory / 16;
    if (limit > ConventionalEndSegment) limit = ConventionalEndSegment;
    uint32_t candidate = FirstBlockSegment;
    for (const auto& [segment, size] : blocks_) {
        if (candidate + paragraphs <= segment) break;
        candidate = uint32_t(segment) + size;
    }
    const uint16_t result = candidate + paragraphs <= limit ? uint16_t(candidate) : 0;
    if (result != 0) blocks_[result] = uint16_t(paragraphs);
    Record(LogEntry{LogAllocate, result, bytes, 0});
    return result;
}

void VirtualNotebook::Free(uint16_t segment)
{
    Record(LogEntry{LogFree, segment, 0, 0});
    if (blocks_.erase(segment) == 0) throw MachineFault{"free of a block that is not allocated"};
}

void VirtualNotebook::SetFlatMode(bool on)
{
    if (profile_.cpuMode != CpuModeReal) throw MachineFault{"flat real mode switched outside real mode"};
    Record(LogEntry{LogFlatMode, 0, on ? 1u : 0u, 0});
    flatMode_ = on;
    ++flatModeChanges_;
}

std::string VirtualNotebook::ShownScreen() const
{
    std::string text;
    char line[DumpLineSize];
    const ScreenCursor cursor = video_.ShownCursor();
    for (uint8_t i = 0; i < DumpLines; ++i) {
        text.append(line, FormatDumpLine(video_.PageCells(video_.ShownPage()), cursor, i, line));
    }
    return text;
}

void VirtualNotebook::AppendScreenDump(const char* separator)
{
    if (profile_.screenDump[0] == '\0') return;
    const auto mode = screenDumpStarted_ ? std::ios::app : std::ios::trunc;
    std::ofstream file(profile_.screenDump, std::ios::binary | mode);
    file << separator << ShownScreen();
    if (!file) throw MachineFault{"cannot write the screen dump file " + std::string(profile_.screenDump)};
    screenDumpStarted_ = true;
}

void VirtualNotebook::BeforeScriptedKey(uint8_t number, uint16_t code)
{
    char separator[SeparatorSize];
    FormatKeySeparator(number, code, VirtualMs(), separator);
    AppendScreenDump(separator);
}

void VirtualNotebook::AfterPageShown()
{
    if (!profile_.screenDumpPages) return;
    char separator[SeparatorSize];
    FormatPageSeparator(VirtualMs(), separator);
    AppendScreenDump(separator);
}

void VirtualNotebook::DumpScreenAtEnd()
{
    char separator[SeparatorSize];
    FormatEndSeparator(VirtualMs(), separator);
    AppendScreenDump(separator);
}
