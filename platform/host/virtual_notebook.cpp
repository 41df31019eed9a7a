// The notebook the host build runs on: sparse physical memory, DOS blocks, flat real mode state.
#include "platform/host/virtual_notebook.h"

#include <utility>

namespace {

enum : uint32_t { PageSize = 4096 };
// DOS blocks are handed out from here up to the end of conventional memory.
enum : uint16_t { FirstBlockSegment = 0x2000, ConventionalEndSegment = 0xA000 };

}  // namespace

VirtualNotebook::VirtualNotebook(const MachineProfile& profile)
    : profile_(profile), firmware_(profile_, *this), ports_(profile_, *this)
{
}

uint8_t VirtualNotebook::ReadByte(uint32_t address)
{
    const auto page = pages_.find(address / PageSize);
    return page == pages_.end() ? 0 : page->second[address % PageSize];
}

void VirtualNotebook::WriteByte(uint32_t address, uint8_t value)
{
    auto& page = pages_[address / PageSize];
    if (page.empty()) page.resize(PageSize);
    page[address % PageSize] = value;
}

uint32_t VirtualNotebook::ProgramAddress(uint32_t address) const
{
    if (!flatMode_ && address > 0xFFFF)
        throw MachineFault{"physical access above 64 KB without flat real mode"};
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
    Record(LogEntry{LogAllocate, result, bytes});
    return result;
}

void VirtualNotebook::Free(uint16_t segment)
{
    Record(LogEntry{LogFree, segment, 0});
    if (blocks_.erase(segment) == 0) throw MachineFault{"free of a block that is not allocated"};
}

void VirtualNotebook::SetFlatMode(bool on)
{
    if (profile_.cpuMode != CpuModeReal) throw MachineFault{"flat real mode switched outside real mode"};
    Record(LogEntry{LogFlatMode, 0, on ? 1u : 0u});
    flatMode_ = on;
    ++flatModeChanges_;
}
