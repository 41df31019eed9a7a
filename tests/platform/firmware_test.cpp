// The firmware queries of the platform layer: board id, regions, mailbox.
#include <gtest/gtest.h>

#include "platform/firmware.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

// Runs the firmware queries against notebooks described by profile lines and checks what they
// return or leave in the globals RegionTable, RegionsKnown, MailboxPresent and FirmwareMailbox. A
// query answers from the notebook installed last, so each test installs one before it calls, and
// two tests install a second one to see the answer change. The tests that touch the globals take a
// ProgramStateGuard before anything else.
TEST(ReadBoardId, TakesBxEvenWhenTheFirmwareDoesNotKnowTheCall)
{
    InstallTestNotebook({"board_id = 0x0433"});
    EXPECT_EQ(ReadBoardId(), 0x0433);
    InstallTestNotebook({"board_id = 0x0433", "board_id_service = no"});
    EXPECT_EQ(ReadBoardId(), 0) << "BX goes in as 0, so an unknown call reads as board 0";
}

TEST(QueryRegions, FillsTheTableFromTheFourRegisters)
{
    const ProgramStateGuard guard;
    InstallTestNotebook(
        {"region1 = 0 0x10000", "region2 = 0x10000 0xD0000", "region3 = 0xE0000 0x8000", "region4 = 0xE8000 0x18000"});
    ASSERT_TRUE(QueryRegions());
    EXPECT_TRUE(RegionsKnown);
    const FlashRegion expected[] = {{0, 0x10000}, {0x10000, 0xD0000}, {0xE0000, 0x8000}, {0xE8000, 0x18000}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(RegionTable[i].start, expected[i].start) << i;
        EXPECT_EQ(RegionTable[i].size, expected[i].size) << i;
    }
}

TEST(QueryRegions, AbsentRegionsKeepTheirEarlierValues)
{
    const ProgramStateGuard guard;
    // Seeds for the two entries the profile leaves out. They are not zero, so a query that cleared
    // the table before filling it would fail here.
    RegionTable[2] = FlashRegion{0x3000, 0x1000};
    RegionTable[3] = FlashRegion{0x5000, 0x2000};
    InstallTestNotebook({"region1 = 0 0x10000", "region2 = 0x10000 0xD0000"});
    ASSERT_TRUE(QueryRegions());
    EXPECT_TRUE(RegionsKnown);
    EXPECT_EQ(RegionTable[1].size, 0xD0000u);
    EXPECT_EQ(RegionTable[2].start, 0x3000u);
    EXPECT_EQ(RegionTable[3].size, 0x2000u);
}

TEST(QueryRegions, AFailedQueryChangesNothing)
{
    const ProgramStateGuard guard;
    // Entry 0 is the one a successful query fills from region1, so a seed here shows a write made
    // before the failure was noticed.
    RegionTable[0] = FlashRegion{0x1000, 0x1000};
    InstallTestNotebook({"regions = no"});
    EXPECT_FALSE(QueryRegions());
    EXPECT_FALSE(RegionsKnown);
    EXPECT_EQ(RegionTable[0].start, 0x1000u);
}

TEST(QueryMailbox, RecordsTheAddressOnlyWhenTheServiceAnswers)
{
    const ProgramStateGuard guard;
    // The refusal is tried before the answer, so the flag checked next cannot come from an earlier
    // success in this test.
    InstallTestNotebook({"mailbox = no"});
    QueryMailbox();
    EXPECT_FALSE(MailboxPresent);
    InstallTestNotebook({"mailbox = yes", "mailbox_address = 0x02340000"});
    QueryMailbox();
    EXPECT_TRUE(MailboxPresent);
    EXPECT_EQ(FirmwareMailbox, 0x02340000u);
}

}  // namespace
