// The host notebook punishes what real hardware would: memory beyond reach, A20 closed, bad frees.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tests/support/notebook.h"

namespace {

// Checks the simulated notebook in two ways. Some tests own a local VirtualNotebook and call its
// memory, port and DOS block operations directly. The others install one for the whole process
// with InstallTestNotebook, which also turns flat mode on, and reach it through platform calls
// such as ReadPhysByte and CallInterrupt.
TEST(VirtualNotebook, PhysicalMemoryAbove64KNeedsFlatRealMode)
{
    VirtualNotebook notebook(ProfileWith({}));
    notebook.ProgramWrite(0xFFFF, 1);
    EXPECT_THROW(notebook.ProgramWrite(0x10000, 1), MachineFault);
    EXPECT_THROW(notebook.ProgramRead(0x01600000), MachineFault);
    notebook.SetFlatMode(true);
    // Bit 1 of port 92h is the A20 gate, so 02h opens it and 00h closes it.
    notebook.Ports().Out(0x92, 0x02);
    notebook.ProgramWrite(0x01600000, 0xA5);
    EXPECT_EQ(notebook.ProgramRead(0x01600000), 0xA5);
}

TEST(VirtualNotebook, ClosedA20WrapsTheMegabyteBoundary)
{
    VirtualNotebook notebook(ProfileWith({}));
    notebook.SetFlatMode(true);
    notebook.Ports().Out(0x92, 0x00);
    notebook.ProgramWrite(0x01700010, 0x5A);  // lands at 0x01600010 with A20 closed
    notebook.Ports().Out(0x92, 0x02);
    EXPECT_EQ(notebook.ProgramRead(0x01600010), 0x5A);
    // Bit 20 is set in 0x01700010 and clear in 0x01600010, so the closed line sent the write to
    // the lower address and left this one at zero.
    EXPECT_EQ(notebook.ProgramRead(0x01700010), 0x00);
}

TEST(VirtualNotebook, HandsOutDosBlocksFirstFitWithinTheFreeMemory)
{
    VirtualNotebook notebook(ProfileWith({"dos_free_memory = 0x20000"}));
    // Blocks are named by segment, in units of 16 bytes: 0x10000 bytes from segment 0x2000 take
    // 0x1000 paragraphs, so the next block starts at 0x3000.
    const uint16_t first = notebook.Allocate(0x10000);
    const uint16_t second = notebook.Allocate(0x100);
    EXPECT_EQ(first, 0x2000);
    EXPECT_EQ(second, 0x3000);
    EXPECT_EQ(notebook.Allocate(0x10000), 0) << "only 0xFF00 bytes are left";
    notebook.Free(first);
    EXPECT_EQ(notebook.Allocate(0x8000), 0x2000) << "the freed room is used again";
    // 0x4000 was never handed out, and first + 1 lies inside the block now at 0x2000; neither is
    // the start of a live block.
    EXPECT_THROW(notebook.Free(0x4000), MachineFault);
    EXPECT_THROW(notebook.Free(first + 1), MachineFault);
}

TEST(VirtualNotebook, RefusesToSwitchToFlatRealModeOutsideRealMode)
{
    VirtualNotebook notebook(ProfileWith({"cpu_mode = protected"}));
    EXPECT_THROW(notebook.SetFlatMode(true), MachineFault);
}

TEST(VirtualNotebook, MapsTheFlashAtTheTopOfTheAddressSpace)
{
    // The flash ends at the last 32-bit address, so it starts at 2^32 minus its size: 0x300000
    // bytes start at 0xFFD00000, and 0xFFD00010 is offset 0x10.
    const struct {
        uint32_t flashSize;
        uint32_t address;
        int flashOffset;  // -1: ordinary memory
    } cases[] = {
        {0x100000, 0xFFF00000, 0},  {0x100000, 0xFFF12345, 0x12345}, {0x100000, 0xFFFFFFFF, 0xFFFFF},
        {0x100000, 0xFFEFFFFF, -1}, {0x200000, 0xFFE00000, 0},       {0x300000, 0xFFD00010, 0x10},
        {0x0, 0xFFFFFFFF, -1},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({"flash_size = " + std::to_string(c.flashSize)});
        std::vector<uint8_t>& flash = Notebook().Flash();
        // Mixing in the higher offset bytes keeps the pattern from simply repeating every 256
        // bytes; offset 0x12345 holds 0x45 ^ 0x23 ^ 0x01 = 0x67.
        for (size_t i = 0; i < flash.size(); ++i) flash[i] = uint8_t(i ^ (i >> 8) ^ (i >> 16));
        const uint8_t expected = c.flashOffset < 0 ? 0 : flash[size_t(c.flashOffset)];
        EXPECT_EQ(ReadPhysByte(c.address), expected) << std::hex << c.flashSize << " " << c.address;
    }
}

TEST(VirtualNotebook, AWriteIntoTheBiosRomIsAFault)
{
    InstallTestNotebook({});
    WritePhysByte(0xFFEFFFFF, 1);
    try {
        WritePhysDword(0xFFFFFFF0, 0);
        ADD_FAILURE() << "the write went through";
    } catch (const MachineFault& fault) {
        EXPECT_EQ(fault.what, "write into the BIOS ROM");
    }
}

TEST(VirtualNotebook, CountsFirmwareCallsAndPhysicalBytes)
{
    InstallTestNotebook({});
    ReadPhysByte(0x1000);
    ReadPhysDword(0x1000);
    WritePhysByte(0x1000, 1);
    WritePhysDword(0x1000, 1);
    Registers regs = {};
    regs.a.x = 0xE800;
    CallInterrupt(0x15, regs);
    CallInterrupt(0x15, regs);
    const NotebookCounters& counters = Notebook().Counters();
    // 1 + 4 + 1 + 4: a dword access counts as four bytes.
    EXPECT_EQ(counters.physicalBytes, 10u);
    EXPECT_EQ(counters.firmwareCalls, 2u);
    EXPECT_GT(counters.firmwareNanoseconds, 0u);
}

TEST(VirtualNotebook, StampsTheLogWithVirtualMilliseconds)
{
    InstallTestNotebook({});
    EnableTimerGate();
    for (int i = 0; i < 200; ++i) WaitTimerTicks(11932);  // 10 ms each
    Registers regs = {};
    regs.a.x = 0xE800;
    CallInterrupt(0x15, regs);
    const LogEntry& entry = Notebook().Log().back();
    EXPECT_EQ(entry.kind, LogFirmwareCall);
    EXPECT_EQ(entry.ms, 2000u) << "2386400 ticks, 2000.0 ms";
    EXPECT_EQ(Notebook().Log().front().ms, 0u);
}

}  // namespace
