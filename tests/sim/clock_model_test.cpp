// The real-time clock through int 1Ah: the profile's date and time in BCD, the profile key's
// checks, and a fault for any function the notebook does not model.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "platform/real_time_clock.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

// Checks the simulated notebook's int 1Ah clock at three points: direct calls, refused functions
// and the profile's clock line. The first two tests install a notebook, issue the interrupt with
// prepared registers, then compare both the registers and the log lines that ClockLog filters out.
// The log belongs to the installed notebook, so each expected list covers the calls since the last
// install. The third test needs no notebook, as it runs the profile parser alone.
std::vector<std::string> ClockLog()
{
    std::vector<std::string> lines;
    for (const std::string& line : DescribeLog(Notebook().Log())) {
        // An answered call is logged as "int1A 04" and a faulting one as "int 1A eax=...", so both
        // spellings have to be kept.
        if (line.rfind("int1A", 0) == 0 || line.rfind("int 1A", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(ClockModel, AnswersDateAndTimeInBcdWithCarryClear)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({"clock = 2099-11-30 23:58:07"});
    Registers date{};
    date.a.h = 0x04;
    // Carry starts set, so finding it 0 afterwards shows that the call cleared it.
    date.carry = 1;
    CallInterrupt(0x1A, date);
    EXPECT_EQ(date.carry, 0);
    // Each hex digit holds one decimal digit: year 2099 reads as 2099h, month 11 and day 30 as
    // 1130h.
    EXPECT_EQ(date.c.x, 0x2099);
    EXPECT_EQ(date.d.x, 0x1130);
    Registers time{};
    time.a.h = 0x02;
    time.carry = 1;
    CallInterrupt(0x1A, time);
    EXPECT_EQ(time.carry, 0);
    EXPECT_EQ(time.c.x, 0x2358);
    EXPECT_EQ(time.d.x, 0x0700) << "seconds in DH, no daylight saving in DL";
    EXPECT_EQ(ClockLog(), (std::vector<std::string>{"int1A 04", "int1A 02"}));

    // Read after the log comparison, because the clock calls made in here would add lines to it.
    ClockDateTime read;
    ASSERT_TRUE(ReadRealTimeClock(read));
    EXPECT_EQ(read.year, 2099);
    EXPECT_EQ(read.month, 11);
    EXPECT_EQ(read.day, 30);
    EXPECT_EQ(read.hour, 23);
    EXPECT_EQ(read.minute, 58);
    EXPECT_EQ(read.second, 7);
}

// The tick count (00h) and setting the clock (03h, 05h) are BIOS services the program never uses.
TEST(ClockModel, AnyOtherFunctionIsLoggedAndAFault)
{
    for (uint8_t ah : {0x00, 0x01, 0x03, 0x05, 0xB1}) {
        const ProgramStateGuard guard;
        InstallTestNotebook({});
        Registers regs{};
        regs.a.h = ah;
        // A nonzero AL shows that the whole of AX is logged: function 03h gives eax=00000312.
        regs.a.l = 0x12;
        EXPECT_THROW(CallInterrupt(0x1A, regs), MachineFault) << int(ah);
        char expected[32];
        std::snprintf(expected, sizeof expected, "int 1A eax=0000%02X12", ah);
        EXPECT_EQ(ClockLog(), std::vector<std::string>{expected});
    }
}

TEST(ClockModel, ProfileKeyTakesOnlyATimeTheClockCanHold)
{
    struct Case {
        std::string value;
        bool accepted;
    };
    const Case cases[] = {
        {"1980-01-01 00:00:00", true},  {"2099-12-31 23:59:59", true},    {"1979-12-31 23:59:59", false},
        {"2100-01-01 00:00:00", false}, {"2026-13-01 00:00:00", false},   {"2026-12-00 00:00:00", false},
        {"2026-12-18 24:00:00", false}, {"2026-12-18 07:60:00", false},   {"2026-12-18 07:29:60", false},
        {"2026-12-18", false},          {"2026-12-18 07:29:01 x", false}, {"2026/12/18 07:29:01", false},
        {"26-12-18 07:29:01", false},
    };
    for (const Case& c : cases) {
        MachineProfile profile;
        SetDefaultProfile(profile);
        const std::string text = "clock = " + c.value + "\n";
        ProfileError error{};
        EXPECT_EQ(ParseMachineProfile(text.data(), uint32_t(text.size()), profile, error), c.accepted) << c.value;
        EXPECT_EQ(error.line, c.accepted ? 0u : 1u) << c.value;
    }
}

}  // namespace
