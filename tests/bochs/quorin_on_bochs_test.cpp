// The real QUORIN.COM, its bytes unchanged, updates a flash on Bochs, which enforces segment limits:
// a stand-in DOS of the tests' own boots from the floppy, makes FWSIM.COM resident and runs QUORIN.COM
// /U, and every DOS and firmware call comes back with DS and ES at 64 KB limits. The console, exit
// code, flash and firmware log must be the host build's on the same machine.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "bochs_machine.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

namespace {

struct BochsCase {
    const char* name;
    std::vector<std::string> profile;
    BochsCpu cpu;
};

void PrintTo(const BochsCase& c, std::ostream* out) { *out << c.name; }

class QuorinOnBochs : public testing::TestWithParam<BochsCase> {};

TEST_P(QuorinOnBochs, UpdatesAsTheHostBuildDoes)
{
    UpdateMachine machine;
    machine.running = QuarterMegabyte("0F.10", 1);
    machine.image = QuarterMegabyte("0F.20", 2);
    machine.profile = GetParam().profile;
    machine.profile.push_back("cpu_vendor = " + VendorOf(GetParam().cpu));
    const UpdateResult host = RunUpdate(machine, {"/U"});

    const BochsDosRun run = RunOnBochs(UpdateJob(machine, host, "", "/U", GetParam().cpu));
    std::cout << "Bochs ran " << run.result.seconds
              << " s; while QUORIN.COM ran: " << run.LineAfter("while QUORIN.COM ran: ") << "\n";

    ASSERT_FALSE(run.result.timedOut) << run.Diagnosis();
    ASSERT_EQ(run.LineAfter("FWSIM.COM MACHINE.TXT: "), "resident, exit code 0") << run.Diagnosis();
    EXPECT_EQ(run.LineAfter("before QUORIN.COM: "), "port 92h 00, A20 wraps, limits GS 64K, DS 64K, ES 64K");
    EXPECT_EQ(run.LineAfter("QUORIN.COM /U: "), "exit code 0") << run.Diagnosis();
    // 64 KB at start-up, 4 GB while flat mode holds, 64 KB again from the exit's clean-up.
    EXPECT_EQ(run.LineAfter("GS at QUORIN.COM's DOS calls: "), "64K 4G 64K");
    // Flat mode left: A20 as it found it, no 4 GB limit left behind, by the program or by FWSIM.COM,
    // whose handler for the program's end runs after the program's clean-up.
    EXPECT_EQ(run.LineAfter("at QUORIN.COM's exit: "), "port 92h 00, A20 wraps, limits GS 64K, DS 64K, ES 64K");
    EXPECT_TRUE(LimitsWereDropped(run));
    EXPECT_TRUE(NoTimerTickWasLost(run)) << run.Diagnosis();
    EXPECT_TRUE(host.run.exited) << host.run.fault;
    EXPECT_EQ(host.run.exitCode, 0);

    EXPECT_EQ(run.File("CONSOLE.TXT"), host.run.output);
    EXPECT_NE(host.run.output.find("The new BIOS will be used the next time"), std::string::npos) << host.run.output;
    const std::string flashFile = run.File("FLASH.BIN");
    const std::vector<uint8_t> flash(flashFile.begin(), flashFile.end());
    EXPECT_TRUE(SameBytes(flash, host.image)) << "the flash is not the image";
    EXPECT_TRUE(SameBytes(flash, host.flashAfter)) << "the Bochs and host flash differ";
    EXPECT_EQ(TextFileLines(run.File("FWSIM.LOG")), LogLines(host.run, {"int15 ", "flash ", "int16 ", "power "}));

    // Each bulk call gives DS and ES their 4 GB limits back itself.
    for (const char* dropper : {"DOS", "firmware"}) {
        EXPECT_EQ(run.LineAfter(std::string("flat mode, each bulk call right after a ") + dropper + " call: "),
                  "CopyPhysical (DS 64K, ES 64K) ok SamePhysical (DS 64K, ES 64K) ok SumPhysicalDwords (DS 64K, ES "
                  "64K) ok FillPhysical (DS 64K, ES 64K) ok");
    }
    // 1193 (4A9h) timer ticks a millisecond, and the count asked for: a wait is never a tick short.
    EXPECT_EQ(run.LineAfter("timer channel 2 counts written by DelayMs(2), WaitTimerTicks(1234h): "), "04A9 04A9 1234");
    // The wait ends once the count has run out (it goes on below zero), a few instructions after:
    // Bochs runs about 3.4 instructions a timer tick.
    const std::string after = run.LineAfter("timer channel 2 right after WaitTimerTicks(1234h) returned: ");
    const unsigned long count = after.size() == 4 ? std::stoul(after, nullptr, 16) : 0;
    EXPECT_GE(count, 0xFFE0u) << after;
}

INSTANTIATE_TEST_SUITE_P(Bochs, QuorinOnBochs,
                         testing::Values(BochsCase{"BlockPath", {}, BochsCpu::Intel},
                                         BochsCase{"MailboxPath", {"mailbox = yes"}, BochsCpu::Amd}),
                         testing::PrintToStringParamName());

}  // namespace
