// The compatibility rules: version order, the upgrade path and the analysis of a loaded image.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/run_options.h"
#include "engine/compatibility.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/platform_query.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

// Minors are read as hexadecimal and majors by value, so F and 0F are one major: F.11 against
// 0F.12 compares 17 with 18. Different majors, a missing part or a non-hex digit make the pair not
// comparable, and order is then left unchecked.
TEST(CompareVersions, OrdersMinorsOfTheSameMajorByValue)
{
    // clang-format off
    struct Case {
        const char* a;
        const char* b;
        bool comparable;
        int order;  // sign
    } const cases[] = {
        {"F.11", "0F.12", true, -1},
        {"F.14", "0F.12", true, 1},
        {"F.12", "0F.12", true, 0},
        {"F.64", "F.63", true, 1},   // 100 after 99, not before it
        {"F.63", "F.64", true, -1},
        {"F.09", "F.0A", true, -1},  // hexadecimal minors
        {"10.05", "0F.12", false, 0},
        {"", "0F.12", false, 0},
        {"F.", "0F.12", false, 0},
        {".12", "0F.12", false, 0},
        {"F.1G", "0F.12", false, 0},
        {"F12", "0F.12", false, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        // 99 stands in for an unset result: a call that reports the pair comparable without
        // storing an order fails the rows that expect -1 or 0.
        int16_t order = 99;
        EXPECT_EQ(CompareVersions(c.a, c.b, order), c.comparable) << c.a << " vs " << c.b;
        if (c.comparable) {
            EXPECT_EQ((order > 0) - (order < 0), c.order) << c.a << " vs " << c.b;
        }
    }
}

// A row refuses when the current version lies below its version and the image above it. On board
// 0x0412, F.12 to F.1B passes the 0F.12 row but jumps the next, as 0x12 < 0x1A < 0x1B, so 0F.1A is
// the version named.
TEST(CheckUpgradePath, RefusesOnlyAJumpOverTheIntermediateVersion)
{
    const ProgramStateGuard guard;
    // clang-format off
    struct Case {
        uint16_t board;
        const char* current;
        const char* image;
        bool refused;
        const char* rowVersion;
    } const cases[] = {
        {0x0412, "F.11", "F.14", true, "0F.12"},
        {0x0412, "F.11", "F.12", false, nullptr},   // the intermediate version itself
        {0x0412, "F.12", "F.1B", true, "0F.1A"},     // second row of the board: already at 0F.12, not at 0F.1A
        {0x0412, "F.1A", "F.30", false, nullptr},    // already at both
        {0x0412, "10.05", "10.07", false, nullptr},  // majors differ: not comparable
        {0x0400, "F.01", "F.99", false, nullptr},    // board without rows
    };
    // clang-format on
    for (const Case& c : cases) {
        BoardId = c.board;
        // Cleared for each case, so a version named by an earlier refusal cannot satisfy this one.
        const char* intermediate = nullptr;
        EXPECT_EQ(CheckUpgradePath(c.current, c.image, intermediate), c.refused) << c.current << " -> " << c.image;
        if (c.refused) {
            EXPECT_STREQ(intermediate, c.rowVersion) << c.current << " -> " << c.image;
        }
    }
}

// A staged image and the saved current BIOS in the work areas, as LoadImage has them before it
// prepares and judges the image.
class AnalyseImageTest : public ::testing::Test {
protected:
    // The baseline raises no flag, so whatever a test sees comes from its own changes. Looping
    // tests call this again for each case, because preparing an image writes to both work areas
    // and would carry one case into the next.
    void SetUp() override
    {
        InstallTestNotebook({"flash_size = 0x40000"});
        TransferBuffer.segment = DosAllocate(TransferBufferSize);
        ImageSize = 0x40000;
        BoardId = 0x0400;
        RegionTable[0] = FlashRegion{0x00000, 0x10000};
        RegionTable[1] = FlashRegion{0x10000, 0x20000};
        // The fourth entry is the logo area. With size 0 nothing is carried over until a test
        // gives it a place.
        RegionTable[2] = FlashRegion{0, 0};
        RegionTable[3] = FlashRegion{0, 0};
        RegionsKnown = true;
        MailboxPresent = false;
        RunOptions.forceLogo = 0;
        ImageIdentity.headerFound = true;
        SetVersions("F.10", "F.12");
        for (uint32_t i = 0; i < ImageSize; i += 4) {
            // The two fills differ, so a single dword read later tells whether it came from the
            // new image or from the saved BIOS.
            WritePhysDword(NewImageArea + i, 0x11111111);
            WritePhysDword(SavedBiosArea + i, 0x22222222);
        }
        // Must follow the fill, which would otherwise leave four words here that are not erased,
        // and these make an image one-way on boards that are not exempt.
        SetProbe(0xFFFFFFFF);
        // The running BIOS asks for the key with bit 0 (0x01) and the image answers with bit 1
        // (0x03), so the baseline has no mismatch.
        WritePhysByte(NewImageArea + ImageSize - 11, 0x03);
        WritePhysByte(SavedBiosArea + ImageSize - 11, 0x01);
        ClearCompatibilityFlags();
    }

    static void SetVersions(const char* current, const char* image)
    {
        snprintf(ImageIdentity.currentVersion, sizeof ImageIdentity.currentVersion, "%s", current);
        snprintf(ImageIdentity.newVersion, sizeof ImageIdentity.newVersion, "%s", image);
    }

    // Fills the 16 bytes from 0x8000 to 0x800F. The first word is also the second place where the
    // one-way marker is looked for, so a test that wants both must write the marker afterwards.
    static void SetProbe(uint32_t word)
    {
        for (uint32_t i = 0; i < 4; ++i) WritePhysDword(NewImageArea + 0x8000 + 4 * i, word);
    }

    // As LoadImage does: the staged image prepared, then judged.
    static bool PrepareAndAnalyse()
    {
        PrepareStagedImage(NewImageArea);
        return AnalyseImage(NewImageArea);
    }

    // The names come in a fixed order, each with a trailing space, and an empty string means no
    // flag. Comparing the whole string also catches a flag that should not be set.
    static std::string Flags()
    {
        return std::string(OneWay ? "one-way " : "") + (KeyMismatch ? "key " : "") + (OlderRefused ? "older " : "") +
               (WritePreStep ? "pre-step " : "");
    }

    // Belongs to the fixture object, so it is made once per test before the first SetUp and
    // outlives the repeated SetUp calls inside the loops.
    const ProgramStateGuard guard_;
};

// In memory the marker is the u16 0x5A5A followed by a u16 whose bit 0 means one-way, so it reads
// as the dword 0x00015A5A. The marker that is found goes to the same offset of the saved BIOS even
// with bit 0 clear; the other offset keeps 0x22222222.
TEST_F(AnalyseImageTest, OneWayMarkerIsTakenFromOffsetZeroElse0x8000AndCopiedIntoTheSavedBios)
{
    struct Case {
        uint32_t at0;
        uint32_t at8000;
        const char* flags;
        uint32_t savedAt0;
        uint32_t savedAt8000;
    } const cases[] = {
        {0x00015A5A, 0x11111111, "one-way ", 0x00015A5A, 0x22222222},
        {0x00005A5A, 0x00015A5A, "", 0x00005A5A, 0x22222222},  // offset 0 wins, bit 0 clear
        {0x11111111, 0x00015A5A, "one-way ", 0x22222222, 0x00015A5A},
        {0x11111111, 0x00025A5A, "", 0x22222222, 0x00025A5A},  // only bit 0 counts
        {0x5A5A0001, 0x11111111, "", 0x22222222, 0x22222222},  // the tag is the first u16
    };
    for (const Case& c : cases) {
        SetUp();
        WritePhysDword(NewImageArea, c.at0);
        // Replaces only the first probe word. The other three stay erased, so the probe rule keeps
        // quiet and one-way can come from the marker alone.
        WritePhysDword(NewImageArea + 0x8000, c.at8000);
        PrepareAndAnalyse();
        EXPECT_EQ(Flags(), c.flags) << std::hex << c.at0 << " " << c.at8000;
        EXPECT_EQ(ReadPhysDword(SavedBiosArea), c.savedAt0);
        EXPECT_EQ(ReadPhysDword(SavedBiosArea + 0x8000), c.savedAt8000);
    }
}

// Rows with an erased probe are decided by board and versions alone. On 0x0431, going from F.10 to
// F.12 is free while F.20 is one-way; from F.20, the lower F.1F is refused as older and F.21 is
// one-way with the pre-step.
TEST_F(AnalyseImageTest, ProbeAndThresholdRules)
{
    struct Case {
        uint16_t board;
        uint32_t probeWord;  // all four words; 0xFFFFFFFF: erased
        const char* current;
        const char* image;
        const char* flags;
        bool result;
    } const cases[] = {
        {0x0400, 0x12345678, "F.10", "F.12", "one-way ", false},
        {0x0426, 0x12345678, "F.10", "F.12", "", true},  // exempt board
        {0x0400, 0xFFFFFFFF, "F.10", "F.12", "", true},  // not a threshold board
        {0x0431, 0xFFFFFFFF, "F.10", "F.12", "", true},
        {0x0431, 0xFFFFFFFF, "F.10", "F.20", "one-way ", false},
        {0x0431, 0xFFFFFFFF, "F.20", "F.1F", "older ", false},
        {0x0431, 0xFFFFFFFF, "F.20", "F.21", "one-way pre-step ", false},
        {0x0431, 0xFFFFFFFF, "10.01", "F.21", "", true},  // not comparable
    };
    for (const Case& c : cases) {
        SetUp();
        BoardId = c.board;
        SetVersions(c.current, c.image);
        SetProbe(c.probeWord);
        EXPECT_EQ(PrepareAndAnalyse(), c.result) << std::hex << c.board << " " << c.current << " " << c.image;
        EXPECT_EQ(Flags(), c.flags) << std::hex << c.board << " " << c.current << " " << c.image;
    }
    // One erased word among the four is enough.
    SetUp();
    SetProbe(0x12345678);
    WritePhysDword(NewImageArea + 0x8000 + 12, 0xFFFFFFFF);
    EXPECT_TRUE(PrepareAndAnalyse());
    // Without the regions the probe is not read.
    SetUp();
    SetProbe(0x12345678);
    // The same probe words make this board's image one-way in the first row above, so a pass here
    // shows that they were not consulted.
    RegionsKnown = false;
    EXPECT_TRUE(PrepareAndAnalyse());
}

// A mismatch needs bit 0 set in the running byte and bit 1 clear in the image's: 0xFF against 0xFD
// fails because 0xFD lacks bit 1, while 0x03 against 0x02 passes.
TEST_F(AnalyseImageTest, TrailerSetsKeyMismatchOnlyWhenTheRunningBiosAsksAndTheImageLacksTheBit)
{
    struct Case {
        uint8_t running;
        uint8_t image;
        bool mismatch;
    } const cases[] = {
        {0x01, 0x03, false}, {0x01, 0x01, true}, {0x00, 0x00, false}, {0x03, 0x02, false}, {0xFF, 0xFD, true}};
    for (const Case& c : cases) {
        SetUp();
        WritePhysByte(SavedBiosArea + ImageSize - 11, c.running);
        WritePhysByte(NewImageArea + ImageSize - 11, c.image);
        EXPECT_EQ(PrepareAndAnalyse(), !c.mismatch);
        EXPECT_EQ(KeyMismatch, c.mismatch) << int(c.running) << " " << int(c.image);
    }
}

// The saved logo is kept only when all three conditions hold: no forced logo, no mailbox and a
// header found. The last three rows each break one of them and get the image's own logo.
TEST_F(AnalyseImageTest, LogoAreaKeepsTheFlashContentsUnlessForcedOrOnTheMailboxPath)
{
    struct Case {
        uint16_t forceLogo;
        bool mailbox;
        bool headerFound;
        uint32_t expected;
    } const cases[] = {
        {0, false, true, 0x22222222},
        {1, false, true, 0x11111111},
        {0, true, true, 0x11111111},
        {0, false, false, 0x11111111},
    };
    for (const Case& c : cases) {
        SetUp();
        RegionTable[3] = FlashRegion{0x30000, 0x8000};
        RunOptions.forceLogo = c.forceLogo;
        MailboxPresent = c.mailbox;
        ImageIdentity.headerFound = c.headerFound;
        PrepareAndAnalyse();
        EXPECT_EQ(ReadPhysDword(NewImageArea + 0x30000), c.expected);
        // The area runs from 0x30000 to 0x37FFF, so this is its last dword; the next two checks
        // read its neighbours on either side.
        EXPECT_EQ(ReadPhysDword(NewImageArea + 0x37FFC), c.expected);
        EXPECT_EQ(ReadPhysDword(NewImageArea + 0x38000), 0x11111111u) << "nothing beyond the area";
        EXPECT_EQ(ReadPhysDword(NewImageArea + 0x2FFFC), 0x11111111u) << "nothing before the area";
    }
}

// The judgement writes nothing and decides nothing about the transfer: only preparing does.
TEST_F(AnalyseImageTest, PreparingChangesTheTransferAndJudgingOnlySetsTheFlags)
{
    // Takes both work areas, so a stray write to either one shows up as a difference.
    auto Snapshot = [] {
        std::vector<uint32_t> words;
        for (uint32_t i = 0; i < ImageSize; i += 4) {
            words.push_back(ReadPhysDword(NewImageArea + i));
            words.push_back(ReadPhysDword(SavedBiosArea + i));
        }
        return words;
    };
    BoardId = 0x0431;
    SetVersions("F.20", "F.21");
    RegionTable[3] = FlashRegion{0x30000, 0x8000};
    // Bit 0 is clear, so this marker is carried over without making the image one-way; that flag
    // must come from the version rule when the image is judged.
    WritePhysDword(NewImageArea + 0x8000, 0x00025A5A);
    const std::vector<uint32_t> staged = Snapshot();
    PrepareStagedImage(NewImageArea);
    EXPECT_EQ(Flags(), "pre-step ");
    const std::vector<uint32_t> prepared = Snapshot();
    EXPECT_NE(prepared, staged) << "the logo area and the marker were carried over";
    EXPECT_FALSE(AnalyseImage(NewImageArea));
    EXPECT_EQ(Flags(), "one-way pre-step ");
    EXPECT_EQ(Snapshot(), prepared);
    // Judged again after the board changed: the flags follow, the pre-step stays as prepared.
    BoardId = 0x0400;
    // Passes although the pre-step flag is still set: that flag alone does not refuse an image.
    EXPECT_TRUE(AnalyseImage(NewImageArea));
    EXPECT_EQ(Flags(), "pre-step ");
}

TEST_F(AnalyseImageTest, LogoAreaLargerThan64KBIsKeptWhole)
{
    // The area ends at 0x3EFFF. A length cut to 16 bits would be 0xF000 and stop the copy at
    // 0x2F000, before the second offset checked below.
    RegionTable[3] = FlashRegion{0x20000, 0x1F000};
    PrepareAndAnalyse();
    for (uint32_t offset : {0x20000u, 0x2FFFCu, 0x30000u, 0x3EFFCu})
        EXPECT_EQ(ReadPhysDword(NewImageArea + offset), 0x22222222u) << std::hex << offset;
    EXPECT_EQ(ReadPhysDword(NewImageArea + 0x3F000), 0x11111111u);
}

}  // namespace
