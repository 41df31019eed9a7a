// Machine profiles: what a person writes is what the notebook does; mistakes are reported.
#include <gtest/gtest.h>

#include <string>

#include "sim/machine_profile.h"

namespace {

bool Parse(const std::string& text, MachineProfile& profile, ProfileError& error)
{
    SetDefaultProfile(profile);
    return ParseMachineProfile(text.data(), uint32_t(text.size()), profile, error);
}

TEST(MachineProfile, ReadsKeysValuesAndComments)
{
    MachineProfile profile;
    ProfileError error;
    ASSERT_TRUE(Parse("# a notebook\n"
                      "board_id = 0x0419   # trailing comment\r\n"
                      "\n"
                      "  cpu_mode=v86\n"
                      "cpu_vendor = AuthenticAMD\n"
                      "region4 = 0xF0000 0x10000\n"
                      "setup_password = open sesame\n"
                      "flash_size = 2097152\n"
                      "mailbox = yes\n",
                      profile, error))
        << error.line << ": " << error.reason;
    EXPECT_EQ(profile.boardId, 0x0419);
    EXPECT_EQ(profile.cpuMode, CpuModeVirtual8086);
    EXPECT_STREQ(profile.cpuVendor, "AuthenticAMD");
    EXPECT_EQ(profile.regions[3].start, 0xF0000u);
    EXPECT_EQ(profile.regions[3].size, 0x10000u);
    EXPECT_STREQ(profile.setupPassword, "open sesame");
    EXPECT_EQ(profile.flashSize, 0x200000u);
    EXPECT_EQ(profile.mailbox, 1);
    EXPECT_EQ(profile.apm, 1) << "keys not named keep their defaults";
}

TEST(MachineProfile, ReportsTheFirstBadLine)
{
    const struct {
        std::string text;
        uint16_t line;
    } cases[] = {
        {"board_idd = 1\n", 1},
        {"apm = yes\nboard_id = 0x10000\n", 2},
        {"ac_line = 256\n", 1},
        {"apm = maybe\n", 1},
        {"region1 = 0x800 0x1000\n", 1},
        {"region2 = 0x1000\n", 1},
        {"cpu_vendor = GenuineIntelXYZ\n", 1},
        {"flash_size = 12abc\n", 1},
        {"flash_size = 0x100000000\n", 1},
        {"just words\n", 1},
        {"\n\ncpu_mode = long\n", 3},
    };
    for (const auto& c : cases) {
        MachineProfile profile;
        ProfileError error;
        EXPECT_FALSE(Parse(c.text, profile, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_NE(error.reason, nullptr) << c.text;
    }
}

}  // namespace
