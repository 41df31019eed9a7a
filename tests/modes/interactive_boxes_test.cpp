// Every box on the full-screen update's road, kept whole: the refusals while loading, the warnings,
// and each ending of a failed update, with the flash as each leaves it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/fixtures.h"
#include "tests/support/golden.h"
#include "tests/support/update_scenario.h"

namespace {

struct BoxCase {
    const char* name;  // also the kept screen's
    std::function<void(UpdateMachine&)> setUp;
    std::string keys;       // the box waits for the key after these
    const char* saying;     // a line the box must show
    bool notWhole = false;  // the run cannot show the flash whole again
};

void PrintTo(const BoxCase& c, std::ostream* out) { *out << c.name; }

// The small notebook's flash is 128 KB: a corrupted read must fall inside it.
void CorruptReads(UpdateMachine& m, const std::string& passes)
{
    m.profile.insert(m.profile.end(), {"corrupt_read_offset = 0x10000", "corrupt_read_passes = " + passes});
}

class RoadBoxes : public testing::TestWithParam<BoxCase> {};

TEST_P(RoadBoxes, MatchTheKeptScreenAndKeepTheOriginal)
{
    const BoxCase& c = GetParam();
    UpdateMachine machine;
    machine.profile = {"cpu_vendor = AuthenticAMD", "screen_dump = SCREENS.TXT"};
    c.setUp(machine);
    // Any key closes the box; Esc in the menu leaves, after a question when the flash is not whole.
    machine.profile.push_back("keys = " + SpacedKeys(c.keys + (c.notWhole ? " Esc Esc F10" : " Esc Esc"), 100));
    const UpdateResult result = RunUpdate(machine, {});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.exitCode, c.notWhole ? 1 : 0) << "1 only while the flash may hold neither image";
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore)) << "each of these ends with the original";
    ASSERT_GE(result.screens.size(), 4u);
    const size_t boxAt = result.screens.size() - (c.notWhole ? 4 : 3);
    const ScreenDump& box = result.screens[boxAt];
    EXPECT_TRUE(box.Shows(c.saying)) << c.name;
    ExpectGolden(box, c.name);
    const ScreenDump& menu = result.screens[boxAt + 1];
    EXPECT_TRUE(menu.Shows("System BIOS")) << "any key: the menu";
    EXPECT_EQ(menu.Shows("Update system BIOS"), !c.notWhole) << "the status line has one thing to say";
    EXPECT_EQ(menu.Shows("Do not power off"), c.notWhole);
}

const auto Board = [](uint16_t id) {
    char line[32];
    snprintf(line, sizeof line, "board_id = 0x%04X", id);
    return std::string(line);
};

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Interactive, RoadBoxes,
    testing::Values(
        // While loading, before the flash is touched.
        BoxCase{"upgrade_path", [](UpdateMachine& m) { m.profile.push_back(Board(0x0412)); }, "Enter",
                "Please update to BIOS version 0F.12 first"},
        BoxCase{"older_image",
                [](UpdateMachine& m) {
                    m.profile.push_back(Board(0x0431));
                    m.running.version = "0F.21";
                    m.image->version = "0F.10";
                },
                "Enter F10", "compatible with your system configuration"},
        BoxCase{"key_mismatch", [](UpdateMachine& m) { m.running.trailer = 0x01; }, "Enter F10",
                "It is VERY STRONGLY RECOMMENDED that you"},
        BoxCase{"one_way", [](UpdateMachine& m) { m.image->marker = {MarkerPlace::At8000, 1}; }, "Enter F10",
                "prior BIOS versions cannot be installed onto the system."},
        BoxCase{"content_error", [](UpdateMachine& m) { m.image->fileLength = 0x1F800; }, "Enter F10",
                "Error in file content read from disk."},
        BoxCase{"file_damaged",
                [](UpdateMachine& m) {
                    const std::string list = "1 131072 68ABC.BIN\r\n";  // the right size, another CRC
                    m.files.push_back({"QUORIN.CRC", std::vector<uint8_t>(list.begin(), list.end())});
                },
                "Enter F10", "The file on the disk is damaged."},
        BoxCase{"saved_bios_unreadable", [](UpdateMachine& m) { CorruptReads(m, "1 2 3 4"); }, "Enter F10",
                "Error: the current BIOS reads differently each time"},
        BoxCase{"flash_unreadable", [](UpdateMachine& m) { m.profile.push_back("fail_read_pass = 2"); }, "Enter F10",
                "Error: cannot read the current BIOS"},
        // The endings of a failed update.
        BoxCase{"flash_error", [](UpdateMachine& m) { m.profile.push_back("fail_write = 3 0x86"); }, "Enter F10",
                "Original BIOS restored"},
        BoxCase{"recovery_failed", [](UpdateMachine& m) { CorruptReads(m, "3 4 5 6 7 8"); }, "Enter F10",
                "Do not power off: run the update again", true},
        BoxCase{"older_after_writing", [](UpdateMachine& m) { m.profile.push_back("fail_write = 5 0x58"); },
                "Enter F10", "Original BIOS restored"},
        BoxCase{"older_after_writing_not_restored",
                [](UpdateMachine& m) {
                    m.profile.push_back("fail_write = 5 0x58");
                    CorruptReads(m, "3 4 5");
                },
                "Enter F10", "Do not power off: run the update with a newer BIOS", true},
        BoxCase{"mailbox_nothing_written",
                [](UpdateMachine& m) { m.profile.insert(m.profile.end(), {"mailbox = yes", "fail_buffer = 5 0x86"}); },
                "Enter F10", "Failure buffering system BIOS"},
        BoxCase{"mailbox_second_pass_failed",
                [](UpdateMachine& m) { m.profile.insert(m.profile.end(), {"mailbox = yes", "fail_write = 5 0x86"}); },
                "Enter F10", "Original BIOS restored"}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace
