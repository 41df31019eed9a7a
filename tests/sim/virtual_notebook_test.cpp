// The host notebook punishes what real hardware would: memory beyond reach, A20 closed, bad frees.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host/virtual_notebook.h"
#include "tests/support/notebook.h"

namespace {

TEST(VirtualNotebook, PhysicalMemoryAbove64KNeedsFlatRealMode)
{
    VirtualNotebook notebook(ProfileWith({}));
    notebook.ProgramWrite(0xFFFF, 1);
    EXPECT_THROW(notebook.ProgramWrite(0x10000, 1), MachineFault);
    EXPECT_THROW(notebook.ProgramRead(0x01600000), MachineFault);
    notebook.SetFlatMode(true);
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
    EXPECT_EQ(notebook.ProgramRead(0x01700010), 0x00);
}

TEST(VirtualNotebook, HandsOutDosBlocksFirstFitWithinTheFreeMemory)
{
    VirtualNotebook notebook(ProfileWith({"dos_free_memory = 0x20000"}));
    const uint16_t first = notebook.Allocate(0x10000);
    const uint16_t second = notebook.Allocate(0x100);
    EXPECT_EQ(first, 0x2000);
    EXPECT_EQ(second, 0x3000);
    EXPECT_EQ(notebook.Allocate(0x10000), 0) << "only 0xFF00 bytes are left";
    notebook.Free(first);
    EXPECT_EQ(notebook.Allocate(0x8000), 0x2000) << "the freed room is used again";
    EXPECT_THROW(notebook.Free(0x4000), MachineFault);
    EXPECT_THROW(notebook.Free(first + 1), MachineFault);
}

TEST(VirtualNotebook, RefusesToSwitchToFlatRealModeOutsideRealMode)
{
    VirtualNotebook notebook(ProfileWith({"cpu_mode = protected"}));
    EXPECT_THROW(notebook.SetFlatMode(true), MachineFault);
}

}  // namespace
