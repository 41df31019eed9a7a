// The notebook's timer and interrupt flag punish what a real machine would: a channel-2 wait in any
// mode but the one-shot the program's waits need, another channel reprogrammed, and interrupts left
// disabled past a tick of the BIOS's clock or across a call to the BIOS, the firmware or DOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tests/support/notebook.h"

namespace {

struct ControlWordCase {
    const char* name;
    uint8_t controlWord;  // to port 43h, then the count's bytes to port 42h
    std::vector<uint8_t> count;
    const char* fault;   // a part of the fault's text, or nullptr when the wait runs
    uint64_t ticks = 0;  // the wait's length when it runs
};

void PrintTo(const ControlWordCase& c, std::ostream* out) { *out << c.name; }

class TimerModel : public testing::TestWithParam<ControlWordCase> {};

// The wait of platform/timer.cpp by hand: the control word, the count, port 61h polled until the output
// goes high.
TEST_P(TimerModel, WaitsInModeZeroAndFaultsOnAnyOtherUse)
{
    const ControlWordCase& c = GetParam();
    InstallTestNotebook({});
    EnableTimerGate();
    MachinePorts& ports = Notebook().Ports();
    const uint64_t before = ports.VirtualTicks();
    try {
        ports.Out(0x43, c.controlWord);
        for (uint8_t byte : c.count) ports.Out(0x42, byte);
        while ((ports.In(0x61) & 0x20) == 0) {}
    } catch (const MachineFault& fault) {
        ASSERT_NE(c.fault, nullptr) << fault.what;
        EXPECT_NE(fault.what.find(c.fault), std::string::npos) << fault.what;
        return;
    }
    EXPECT_EQ(c.fault, nullptr);
    EXPECT_EQ(ports.VirtualTicks() - before, c.ticks);
}

INSTANTIATE_TEST_SUITE_P(ControlWords, TimerModel,
                         testing::Values(ControlWordCase{"OneShotLowThenHigh", 0xB0, {0x34, 0x12}, nullptr, 0x1234},
                                         ControlWordCase{"OneShotCountZeroIs65536", 0xB0, {0x00, 0x00}, nullptr, 65536},
                                         ControlWordCase{"OneShotLowByteOnly", 0x90, {0x34}, nullptr, 0x34},
                                         ControlWordCase{"OneShotHighByteOnly", 0xA0, {0x12}, nullptr, 0x1200},
                                         ControlWordCase{"SquareWave", 0xB6, {0x34, 0x12}, "mode other than 0"},
                                         ControlWordCase{"RateGenerator", 0xB4, {0x34, 0x12}, "mode other than 0"},
                                         ControlWordCase{"OneShotInBcd", 0xB1, {0x34, 0x12}, "BCD"},
                                         ControlWordCase{"TheClocksChannel", 0x30, {0x34, 0x12}, "other than 2"},
                                         ControlWordCase{"TheRefreshChannel", 0x74, {0x34, 0x12}, "other than 2"},
                                         ControlWordCase{"CountBeforeTheMode", 0x80, {0x34, 0x12}, "before its mode"}),
                         testing::PrintToStringParamName());

TEST(InterruptFlag, DisabledAcrossAWholeClockTickStopsTheRun)
{
    InstallTestNotebook({});
    EnableTimerGate();
    const uint32_t flags = DisableInterrupts();
    WaitTimerTicks(40000);
    EXPECT_THROW(WaitTimerTicks(40000), MachineFault) << "80000 ticks with interrupts disabled";
    RestoreInterrupts(flags);
    WaitTimerTicks(65535);  // the longest wait, itself with interrupts disabled: no tick lost
    WaitTimerTicks(65535);
}

TEST(InterruptFlag, DisabledAcrossACallToTheMachineStopsTheRun)
{
    InstallTestNotebook({});
    const uint32_t flags = DisableInterrupts();
    Registers regs = {};
    regs.a.x = 0xE800;
    EXPECT_THROW(CallInterrupt(0x15, regs), MachineFault);
    EXPECT_THROW(DosWriteStdout("x", 1), MachineFault);
    EXPECT_THROW(DosAllocate(16), MachineFault);
    RestoreInterrupts(flags);
    CallInterrupt(0x15, regs);
}

TEST(InterruptFlag, RestoredAsFoundAndEnabledAfterEachModeSwitch)
{
    InstallTestNotebook({});
    const uint32_t outer = DisableInterrupts();
    const uint32_t inner = DisableInterrupts();
    RestoreInterrupts(inner);
    EXPECT_FALSE(Notebook().Ports().InterruptsEnabled()) << "the inner pair found them disabled";
    RestoreInterrupts(outer);
    EXPECT_TRUE(Notebook().Ports().InterruptsEnabled());
    for (bool on : {false, true}) {
        DisableInterrupts();
        SetFlatMode(on);
        EXPECT_TRUE(Notebook().Ports().InterruptsEnabled()) << "flat mode " << on;
    }
}

}  // namespace
