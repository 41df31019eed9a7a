// Machine profiles: what a person writes is what the notebook does; mistakes are reported.
#include <gtest/gtest.h>

#include <string>

#include "sim/machine_profile.h"

namespace {

bool Parse(const std::string& text, MachineProfile& profile, ProfileError& error)
{
    // Defaults go in first and the text then overrides them, so a key the text does not name keeps
    // its default. Without this step the parser would work on an uninitialised profile.
    SetDefaultProfile(profile);
    // The text is passed with its length, so the parser gets its end from the count and not from a
    // terminating NUL.
    return ParseMachineProfile(text.data(), uint32_t(text.size()), profile, error);
}

TEST(MachineProfile, ReadsKeysValuesAndComments)
{
    MachineProfile profile;
    ProfileError error;
    ASSERT_TRUE(
        Parse("# a notebook\n"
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
    // Regions are numbered from 1 in the text and from 0 in the array, so region4 is regions[3].
    EXPECT_EQ(profile.regions[3].start, 0xF0000u);
    EXPECT_EQ(profile.regions[3].size, 0x10000u);
    // A text value keeps its inner blank; it does not end at the first word.
    EXPECT_STREQ(profile.setupPassword, "open sesame");
    EXPECT_EQ(profile.flashSize, 0x200000u);
    EXPECT_EQ(profile.mailbox, 1);
    EXPECT_EQ(profile.apm, 1) << "keys not named keep their defaults";
}

TEST(MachineProfile, ReportsTheFirstBadLine)
{
    const struct {
        std::string text;
        uint32_t line;
    } cases[] = {
        {"board_idd = 1\n", 1},
        {std::string(70000, '\n') + "board_idd = 1\n", 70001},  // beyond 16 bits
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
    // The rows cover unknown keys, numbers too large for their field (0x10000 for the board, 256
    // for the AC line, 0x100000000 for the flash size), trailing characters as in 12abc, a region
    // without its size, and a line with no equals sign.
    for (const auto& c : cases) {
        MachineProfile profile;
        ProfileError error;
        EXPECT_FALSE(Parse(c.text, profile, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // A caller prints the reason after a failure, so it must be set whenever the parse returns
        // false.
        EXPECT_NE(error.reason, nullptr) << c.text;
    }
}

TEST(MachineProfile, ReadsTheFirmwareFlashAndKeyboardKeys)
{
    MachineProfile profile;
    ProfileError error;
    ASSERT_TRUE(
        Parse("flash_file = FLASH.BIN\n"
              "identity_header = no\n"
              "header_offset = 0xE0000\n"
              "identity_names = no\n"
              "identity_first = Some BIOS\n"
              "identity_second = 68XYZ 2.00 extra\n"
              "one_way_query = suppress\n"
              "cmos_reset = no\n"
              "power_control = ignored\n"
              "password_refusal_status = 0x81\n"
              "fail_write = 5 0x59 2\n"
              "fail_write = 9 0x86 0 1   # a second rule: the bank fails once its first write went well\n"
              "fail_buffer = 7 0x20\n"
              "lie_write = 12 old 1\n"
              "fail_begin = yes\n"
              "ac_lost_at_bank = 3\n"
              "power_lost_at_bank = 20\n"
              "corrupt_read_passes = 2 3 9\n"
              "corrupt_read_offset = 0x14000\n"
              "fail_read_pass = 4\n"
              "missing_functions = 0xE863 0xE841\n"
              "keys = Esc \"a 1\" @1500 0x4400\n"
              "keys = @2000 GreyEnter   # a second line adds to the script\n",
              profile, error))
        << error.line << ": " << error.reason;
    EXPECT_STREQ(profile.flashFile, "FLASH.BIN");
    EXPECT_EQ(profile.identityHeader, 0);
    EXPECT_EQ(profile.headerOffset, 0xE0000u);
    EXPECT_EQ(profile.identityNames, 0);
    EXPECT_STREQ(profile.identityFirst, "Some BIOS");
    EXPECT_STREQ(profile.identitySecond, "68XYZ 2.00 extra");
    EXPECT_EQ(profile.oneWayQuery, OneWaySuppress);
    EXPECT_EQ(profile.cmosReset, 0);
    EXPECT_EQ(profile.powerControl, PowerControlIgnored);
    // The counts are asserted, not just expected, because the entries read after them are
    // meaningful only up to that count.
    ASSERT_EQ(profile.missingFunctionCount, 2);
    EXPECT_EQ(profile.missingFunctions[0], 0xE863);
    EXPECT_EQ(profile.missingFunctions[1], 0xE841);
    EXPECT_EQ(profile.passwordRefusalStatus, 0x81);
    ASSERT_EQ(profile.failWriteCount, 2);
    // Repeated fail_write lines add rules in the order of the text. The fields are bank, status,
    // times and after; a field left out is 0, so "5 0x59 2" fails twice from the first write on.
    EXPECT_EQ(profile.failWrites[0].active, 1);
    EXPECT_EQ(profile.failWrites[0].bank, 5);
    EXPECT_EQ(profile.failWrites[0].status, 0x59);
    EXPECT_EQ(profile.failWrites[0].times, 2);
    EXPECT_EQ(profile.failWrites[0].after, 0);
    EXPECT_EQ(profile.failWrites[1].bank, 9);
    // Times 0 means no limit, and after 1 lets one write succeed first. Together they make bank 9
    // fail on each write but its first.
    EXPECT_EQ(profile.failWrites[1].times, 0);
    EXPECT_EQ(profile.failWrites[1].after, 1);
    // lie_write fills a single record, not a list, and the active flag tells whether the profile
    // set it; a bank of 0 could not, being a valid bank.
    EXPECT_EQ(profile.lieWrite.active, 1);
    EXPECT_EQ(profile.lieWrite.bank, 12);
    EXPECT_EQ(profile.lieWrite.mode, LieOld);
    EXPECT_EQ(profile.lieWrite.times, 1);
    EXPECT_EQ(profile.failBegin, 1);
    EXPECT_EQ(profile.failEnd, 0);
    EXPECT_EQ(profile.acLostAtBank, 3);
    EXPECT_EQ(profile.powerLostAtBank, 20);
    EXPECT_EQ(profile.failBuffer.bank, 7);
    EXPECT_EQ(profile.failBuffer.times, 0) << "absent: every time";
    ASSERT_EQ(profile.corruptReadPassCount, 3);
    EXPECT_EQ(profile.corruptReadPasses[2], 9);
    EXPECT_EQ(profile.corruptReadOffset, 0x14000u);
    EXPECT_EQ(profile.failReadPass, 4);
    // Keys before the first @ are due at 0 ms. The quoted "a 1" gives three of them, the blank
    // being 0x3920, so the first line yields five keys and the second adds GreyEnter at 2000 ms as
    // the sixth.
    const ScriptedKey keys[] = {{0, 0x011B}, {0, 0x1E61}, {0, 0x3920}, {0, 0x0231}, {1500, 0x4400}, {2000, 0xE00D}};
    ASSERT_EQ(profile.keyCount, 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(profile.keys[i].code, keys[i].code) << i;
        EXPECT_EQ(profile.keys[i].atMs, keys[i].atMs) << i;
    }
}

TEST(MachineProfile, DefaultsOfTheFirmwareAndFlashKeys)
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    EXPECT_STREQ(profile.flashFile, "") << "the flash lives for one run";
    EXPECT_EQ(profile.identityHeader, 1);
    // A marker instead of a fixed offset, because the place near the end depends on the flash
    // size, which a later line may still change.
    EXPECT_EQ(profile.headerOffset, uint32_t(HeaderOffsetNearEnd));
    EXPECT_STREQ(profile.identityFirst, "Notebook BIOS");
    EXPECT_STREQ(profile.identitySecond, "68ABC 1.00");
    EXPECT_EQ(profile.oneWayQuery, OneWayShow);
    EXPECT_EQ(profile.cmosReset, 1);
    EXPECT_EQ(profile.powerControl, PowerControlYes);
    EXPECT_EQ(profile.passwordRefusalStatus, 0x80);
    EXPECT_EQ(profile.failWriteCount, 0);
    EXPECT_EQ(profile.lieWrite.active, 0);
    // "No bank" needs its own value, since banks count from 0 and a plain 0 would mean a loss at
    // the first one.
    EXPECT_EQ(profile.acLostAtBank, NoBank);
    EXPECT_EQ(profile.powerLostAtBank, NoBank);
    EXPECT_EQ(profile.corruptReadPassCount, 0);
    // This offset lies beyond a 64 KB flash. It does no harm while the list of corrupted passes is
    // empty; once a pass is named, the offset has to fit the flash, as the next test shows.
    EXPECT_EQ(profile.corruptReadOffset, 0x20000u);
    EXPECT_EQ(profile.keyCount, 0);
}

TEST(MachineProfile, ReportsBadFirmwareFlashAndKeyboardLines)
{
    // With the two NULs, 79 characters would need 81 bytes, one more than the 80-byte identity
    // buffer holds.
    const std::string longText(79, 'x');
    std::string sixtyFiveKeys = "keys = ";
    for (int i = 0; i < 65; ++i) sixtyFiveKeys += "Enter ";
    // Some rows break a rule that joins two settings. Such a rule is checked as the lines come in,
    // and the line that completes the bad combination is blamed: header_offset 0xFFFE0 plus 32
    // bytes just fits the default 1 MB, so the error falls on the flash_size = 0x80000 line after
    // it.
    const struct {
        // Several texts sit one step past a limit. Identity texts of 40 and 39 characters with two
        // NULs take 81 bytes, header_offset 0xFFFE1 ends one byte past 1 MB, and bank 256 follows
        // the last bank, 255.
        std::string text;
        uint16_t line;
        // The whole sentence is compared, so rewording a message in the parser means changing it
        // here too.
        std::string reason;
    } cases[] = {
        {"one_way_query = maybe\n", 1, "not one of the names this key takes"},
        {"power_control = off\n", 1, "not one of the names this key takes"},
        {"fail_write = 5\n", 1, "expected BANK STATUS [TIMES [AFTER]]"},
        {"fail_write = 5 0x100\n", 1, "expected BANK STATUS [TIMES [AFTER]]"},
        {"fail_write = 5 1 2 3 4\n", 1, "expected BANK STATUS [TIMES [AFTER]]"},
        {"fail_write = 1 1\nfail_write = 2 1\nfail_write = 3 1\nfail_write = 4 1\nfail_write = 5 1\n", 5,
         "more than 4 fail_write rules"},
        {"lie_write = 5 twist\n", 1, "expected BANK flip|old [TIMES]"},
        {"lie_write = 5\n", 1, "expected BANK flip|old [TIMES]"},
        {"lie_write = 5 flip 2 3\n", 1, "expected BANK flip|old [TIMES]"},
        {"lie_write = 300 flip\n", 1, "lie_write names a bank beyond the flash"},
        {"fail_buffer = five 1\n", 1, "expected BANK STATUS [TIMES [AFTER]]"},
        {"apm = yes\nfail_write = 256 0x58\n", 2,
         "fail_write names a bank beyond the flash"},  // a 1 MB flash has banks 0 to 255
        {"corrupt_read_passes = 0\n", 1, "read passes count from 1"},
        {"corrupt_read_passes = 1 2 3 4 5 6 7 8 9\n", 1, "expected up to 8 pass numbers"},
        {"corrupt_read_passes =\n", 1, "expected up to 8 pass numbers"},
        {"missing_functions = 0x10000\n", 1, "expected up to 8 function numbers"},
        {"missing_functions = 1 2 3 4 5 6 7 8 9\n", 1, "expected up to 8 function numbers"},
        {"flash_size = 0x10000\ncorrupt_read_passes = 1\n", 2,
         "corrupt_read_offset lies beyond the flash"},  // the default offset lies beyond 64 KB
        {"corrupt_read_passes = 1\n\nflash_size = 0x10000\n", 3, "corrupt_read_offset lies beyond the flash"},
        {"flash_size = 0x1000001\n", 1, "number out of range"},
        {"header_offset = 0xFFFE1\n", 1,
         "header_offset must leave the 32-byte header inside the flash"},  // the 32-byte header would cross the end
        {"header_offset = 0xFFFE0\nflash_size = 0x80000\n", 2,
         "header_offset must leave the 32-byte header inside the flash"},
        {"identity_first = " + longText + "\n", 1, "text too long"},
        {"identity_first = " + std::string(40, 'a') + "\nidentity_second = " + std::string(39, 'b') + "\n", 2,
         "identity texts do not fit the 80-byte buffer with their NULs"},
        {"flash_file = " + std::string(96, 'f') + "\n", 1, "text too long"},
        {"keys = F11\n", 1, "unknown key name"},
        {"keys = Enter \"abc\n", 1, "quoted text without its closing quote"},
        {"keys = @\n", 1, "expected a time in ms after @"},
        {"keys = @12ab Enter\n", 1, "expected a time in ms after @"},
        {"keys = @500 Enter @200 Esc\n", 1, "key times must not go back"},
        {"keys = @500 Enter\nkeys = @200 Esc\n", 2, "key times must not go back"},
        {"keys = Enter @100\n", 1, "a time with no key after it"},
        {"keys = 0x10000\n", 1, "key code must be a number up to 0xFFFF"},
        {"\n" + sixtyFiveKeys + "\n", 2, "more than 64 keys"},
    };
    // Each row gets a new profile and error, so neither a setting nor a reason from an earlier row
    // can leak into the next.
    for (const auto& c : cases) {
        MachineProfile profile;
        ProfileError error;
        EXPECT_FALSE(Parse(c.text, profile, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        // Building a std::string from a null pointer is undefined, so a missing reason becomes an
        // empty text. No row expects an empty text, so that shows as an ordinary mismatch.
        EXPECT_EQ(std::string(error.reason ? error.reason : ""), c.reason) << c.text;
    }
}

}  // namespace
