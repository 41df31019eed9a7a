// The board-controller preparation and the timer waits it relies on.
#include <gtest/gtest.h>

#include "platform/board_controller.h"
#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/timer.h"
#include "tests/support/notebook.h"

namespace {

// Checks the board-controller preparation by its port traffic and the timer waits by the
// simulator's tick count. Each test first installs a notebook, which the Notebook() calls then
// refer to. This helper keeps just the log lines for ports 200h and 201h, in order, so the tests
// can compare the exact sequence of register selections and data.
std::vector<std::string> ControllerTraffic()
{
    std::vector<std::string> lines;
    for (const std::string& line : DescribeLog(Notebook().Log())) {
        if (line.rfind("out 20", 0) == 0 || line.rfind("in 201", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(BoardController, PreparesTheBoardsOnItsList)
{
    InstallTestNotebook({"board_controller_7f3b = 0x41"});
    PrepareBoardController(0x0426);
    // Port 200 selects a register and port 201 carries its data. Location 7F3B goes out as 7F and
    // 3B; the value 0x41 read back gets bit 2 (0x04) added and returns as 0x45.
    const std::vector<std::string> expected = {
        "out 200 84", "out 201 7F", "out 200 85", "out 201 3B",                              // the location
        "out 200 82", "in 201 00",                                                           // ready
        "out 200 82", "out 201 01",                                                          // load it into 86h
        "out 200 82", "in 201 00",  "out 200 86", "in 201 41",  "out 200 86", "out 201 45",  // bit 2 set
        "out 200 82", "in 201 00",  "out 200 82", "out 201 02",                              // store 86h back
        "out 200 82", "in 201 00",
    };
    EXPECT_EQ(ControllerTraffic(), expected);
    EXPECT_EQ(Notebook().Ports().ControllerLocation7F3B(), 0x45);
}

TEST(BoardController, LeavesOtherBoardsAlone)
{
    InstallTestNotebook({});
    // 0x0411 and 0x0413 lie on either side of 0x0412, which is prepared, so a range check in place
    // of a list would fail here.
    for (uint16_t board : {0x0400, 0x0411, 0x0413, 0xFFFF}) PrepareBoardController(board);
    EXPECT_TRUE(ControllerTraffic().empty());
}

TEST(BoardController, WaitsTenMillisecondsPerBusyRead)
{
    InstallTestNotebook({"board_controller_busy_reads = 3"});
    EnableTimerGate();
    BoardControllerWrite(0x82, 0x01);
    // Taken after the write, so only the waiting is measured.
    const uint64_t before = Notebook().Ports().VirtualTicks();
    EXPECT_TRUE(BoardControllerWaitReady());
    // 11933 ticks of the 1.193182 MHz timer are 10 ms. Three busy reads cost three waits, and the
    // fourth read finds the controller ready without one.
    EXPECT_EQ(Notebook().Ports().VirtualTicks() - before, 3u * 11933u);
    EXPECT_EQ(Notebook().Ports().ControllerCommandReads(), 4);
}

TEST(BoardController, GivesUpAfterAHundredBusyReads)
{
    InstallTestNotebook({"board_controller_stuck = yes", "board_controller_7f3b = 0x41"});
    EnableTimerGate();
    PrepareBoardController(0x0412);
    EXPECT_EQ(Notebook().Ports().ControllerCommandReads(), 100);
    // The hundredth busy read is followed by a wait too, so giving up takes about one second.
    EXPECT_EQ(Notebook().Ports().VirtualTicks(), 100u * 11933u);
    const std::vector<std::string> traffic = ControllerTraffic();
    EXPECT_EQ(std::count(traffic.begin(), traffic.end(), "out 201 01"), 0) << "the preparation stops at the time-out";
    EXPECT_EQ(Notebook().Ports().ControllerLocation7F3B(), 0x41);
}

TEST(Timer, GateOnSpeakerOffAndWaitsExactlyTheCount)
{
    InstallTestNotebook({});
    // Sets the timer gate (bit 0) and the speaker (bit 1) together, to show that only the speaker
    // bit is cleared.
    Notebook().Ports().Out(0x61, 0x03);
    EnableTimerGate();
    EXPECT_EQ(Notebook().Ports().Port61(), 0x01);
    // Includes both ends of the 16-bit range, 1 and 65535, where a wait that is off by one or
    // wraps would show.
    for (uint16_t count : {1, 1193, 11933, 65535}) {
        const uint64_t before = Notebook().Ports().VirtualTicks();
        WaitTimerTicks(count);
        EXPECT_EQ(Notebook().Ports().VirtualTicks() - before, count);
    }
}

}  // namespace
