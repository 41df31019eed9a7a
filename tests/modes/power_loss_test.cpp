// Power lost while the update writes a bank: the flash as it is then, and what the next run of /U
// does on it. The figures behind the README's reliability section.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

const uint32_t Banks = 32;       // the small notebook: 128 KB
const uint32_t HeaderBank = 31;  // its running header lies at 0x1F000

struct LossRoad {
    const char* name;
    std::vector<std::string> profile;
};

void PrintTo(const LossRoad& road, std::ostream* out) { *out << road.name; }

class PowerLoss : public testing::TestWithParam<LossRoad> {};

// At every bank: the banks before it new, it erased, the rest old. The next /U on that flash starts,
// finds the running header (still the old one: it lies in the last bank, written last) and updates to
// the new image, unless the bank lost was the header's: then no file is named, and nothing is written.
TEST_P(PowerLoss, TheNextRunUpdatesUnlessTheHeaderBankWasLost)
{
    for (uint32_t bank = 0; bank < Banks; ++bank) {
        UpdateMachine machine;
        machine.profile = GetParam().profile;
        machine.profile.push_back("power_lost_at_bank = " + std::to_string(bank));
        const UpdateResult lost = RunUpdate(machine, {"/u"});
        ASSERT_EQ(lost.run.powerDown, "lost") << bank << " " << lost.run.fault;
        std::vector<uint8_t> expected = WithRange(lost.flashBefore, lost.image, 0, bank * 0x1000);
        std::fill(expected.begin() + bank * 0x1000, expected.begin() + (bank + 1) * 0x1000, uint8_t(0xFF));
        EXPECT_TRUE(SameBytes(lost.flashAfter, expected)) << bank;

        UpdateMachine next;
        next.profile = GetParam().profile;
        next.flash = lost.flashAfter;
        const UpdateResult again = RunUpdate(next, {"/u"});
        ASSERT_TRUE(again.run.exited) << bank << " " << again.run.fault;
        if (bank == HeaderBank) {
            EXPECT_EQ(again.run.exitCode, 1) << bank;
            EXPECT_EQ(again.run.output, "Cannot read from disk\r\n") << bank;
            EXPECT_TRUE(SameBytes(again.flashAfter, lost.flashAfter)) << bank;
        } else {
            EXPECT_EQ(again.run.exitCode, 0) << bank << again.run.output;
            EXPECT_TRUE(SameBytes(again.flashAfter, again.image)) << bank;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Roads, PowerLoss,
                         testing::Values(LossRoad{"Block", {}}, LossRoad{"Mailbox", {"mailbox = yes"}}),
                         testing::PrintToStringParamName());

}  // namespace
