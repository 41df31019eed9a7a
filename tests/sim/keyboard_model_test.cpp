// The keyboard BIOS: the key script in order and on time, the 15-key buffer, status through the zero flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tests/support/notebook.h"

namespace {

// CX matters to function 05h, which takes the key to stuff from it; the other calls leave it at 0.
// An empty buffer is reported through the zero flag, which starts cleared here.
Registers Keyboard(uint8_t ah, uint16_t cx = 0)
{
    Registers regs = {};
    regs.a.h = ah;
    regs.c.x = cx;
    CallInterrupt(0x16, regs);
    return regs;
}

// Function 10h takes the key out of the buffer, moves virtual time forward if the next scripted
// key is not due yet, and throws MachineFault if there is none. The code has the scan code in the
// high byte and the character in the low one: 0x1E61 is 'a'.
uint16_t Read() { return Keyboard(0x10).a.x; }

// The timer runs at 1193182 ticks per second. Multiplying before dividing keeps the fraction: 1500
// ms are exactly 1789773 ticks.
uint64_t TicksOfMs(uint64_t ms) { return ms * 1193182 / 1000; }

std::vector<std::string> KeyboardLog()
{
    std::vector<std::string> lines;
    for (const std::string& line : DescribeLog(Notebook().Log())) {
        // Matches at the start of the line only, so entries of other kinds drop out and the tests
        // can compare keyboard lines by position.
        if (line.rfind("int16", 0) == 0) lines.push_back(line);
    }
    return lines;
}

TEST(KeyboardModel, HandsOutTheScriptInOrderWithItsCodes)
{
    // Both lines form one script of 20 keys. Quoted text yields one key per character, including
    // the space (0x3920), and a bare number such as 0x2C1A is passed on as the key code itself.
    InstallTestNotebook({"keys = Esc Enter GreyEnter Tab Backspace F1 F10 Up GreyUp Down",
                         "keys = GreyDown Left Right Delete 0x2C1A \"aZ0 -\""});
    const uint16_t expected[] = {0x011B, 0x1C0D, 0xE00D, 0x0F09, 0x0E08, 0x3B00, 0x4400, 0x4800, 0x48E0, 0x5000,
                                 0x50E0, 0x4B00, 0x4D00, 0x5300, 0x2C1A, 0x1E61, 0x2C5A, 0x0B30, 0x3920, 0x0C2D};
    for (uint16_t code : expected) EXPECT_EQ(Read(), code);
    EXPECT_EQ(Notebook().Ports().VirtualTicks(), 0u) << "keys without a time are there at once";
    EXPECT_EQ(KeyboardLog().front(), "int16 10 -> 011B");
}

TEST(KeyboardModel, KeysArriveAtTheirTimeAndAReadWaitsForThem)
{
    InstallTestNotebook({"keys = Enter @1500 F10 @4000 Esc"});
    EnableTimerGate();
    EXPECT_EQ(Read(), 0x1C0D);
    // Asking for the status does not wait: time stays at 0, and it is the read after it that moves
    // the clock to 1500 ms.
    EXPECT_EQ(Keyboard(0x11).zero, 1) << "F10 has not arrived at 0 ms";
    EXPECT_EQ(Read(), 0x4400);
    EXPECT_EQ(Notebook().Ports().VirtualTicks(), TicksOfMs(1500)) << "the read waited until the key came";
    EXPECT_EQ(Notebook().VirtualMs(), 1500u);

    while (Notebook().VirtualMs() < 3990) WaitTimerTicks(11932);  // 10 ms steps
    EXPECT_EQ(Keyboard(0x11).zero, 1) << "before 4000 ms";
    while (Notebook().VirtualMs() < 4010) WaitTimerTicks(11932);
    // The loop above stops at its first step at or past 4010 ms, so the exact time is taken from
    // the clock instead of being assumed.
    const uint64_t now = Notebook().Ports().VirtualTicks();
    const uint32_t nowMs = Notebook().VirtualMs();
    const Registers status = Keyboard(0x11);
    EXPECT_EQ(status.zero, 0);
    EXPECT_EQ(status.a.x, 0x011B);
    EXPECT_EQ(Read(), 0x011B);
    EXPECT_EQ(Notebook().Ports().VirtualTicks(), now) << "a key that is there costs no time";

    std::vector<uint32_t> readTimes;
    for (const LogEntry& entry : Notebook().Log()) {
        // Keeps the reads and leaves out the status calls. The last stamp is the time of the read,
        // nowMs, not the 4000 ms at which Esc was due.
        if (entry.kind == LogKeyboard && entry.a == 0x10) readTimes.push_back(entry.ms);
    }
    EXPECT_EQ(readTimes, (std::vector<uint32_t>{0, 1500, nowMs})) << "the log's time stamps";
}

TEST(KeyboardModel, TheLogShowsTheMillisecondAKeyWasDueAt)
{
    // Guards the rounding between milliseconds and ticks. One ms is 1193.182 ticks; cut to 1193
    // and converted back rounding down, it would show as 0 ms in the log.
    InstallTestNotebook({"keys = @1 Enter @7 Esc @1999 Tab"});
    for (int i = 0; i < 3; ++i) Read();
    std::vector<uint32_t> times;
    for (const LogEntry& entry : Notebook().Log()) {
        if (entry.kind == LogKeyboard) times.push_back(entry.ms);
    }
    EXPECT_EQ(times, (std::vector<uint32_t>{1, 7, 1999}));
}

TEST(KeyboardModel, StatusShowsTheNextKeyWithoutTakingIt)
{
    InstallTestNotebook({});
    Registers regs = Keyboard(0x11);
    EXPECT_EQ(regs.zero, 1);
    Keyboard(0x05, 0x3B00);
    Keyboard(0x05, 0x011B);
    // Asked twice, since a status call that removed the key would show 0x011B the second time.
    for (int i = 0; i < 2; ++i) {
        regs = Keyboard(0x11);
        EXPECT_EQ(regs.zero, 0);
        EXPECT_EQ(regs.a.x, 0x3B00);
    }
    EXPECT_EQ(Read(), 0x3B00);
    EXPECT_EQ(Read(), 0x011B);
    EXPECT_EQ(Keyboard(0x11).zero, 1);
    EXPECT_EQ(KeyboardLog(), (std::vector<std::string>{"int16 11 -> none", "int16 05 3B00", "int16 05 011B",
                                                       "int16 11 -> 3B00", "int16 11 -> 3B00", "int16 10 -> 3B00",
                                                       "int16 10 -> 011B", "int16 11 -> none"}));
}

TEST(KeyboardModel, StuffingIntoAFullBufferIsLost)
{
    InstallTestNotebook({});
    // Fifteen keys fit and return AL = 0. The 16th and 17th return AL = 1 and are dropped, so the
    // reads below find the first fifteen in order; the 17th is 0x1E10, the one in the log's last
    // line.
    for (uint16_t i = 0; i < 17; ++i) {
        EXPECT_EQ(Keyboard(0x05, uint16_t(0x1E00 + i)).a.l, i < 15 ? 0 : 1) << i;
    }
    EXPECT_EQ(Notebook().Keyboard().KeysWaiting(), 15);
    EXPECT_EQ(KeyboardLog().back(), "int16 05 1E10 lost");
    for (uint16_t i = 0; i < 15; ++i) EXPECT_EQ(Read(), 0x1E00 + i);
    EXPECT_EQ(Keyboard(0x05, 0x4400).a.l, 0) << "room again once read";
}

TEST(KeyboardModel, TheScriptIsTypedPatientlyIntoTheBuffer)
{
    InstallTestNotebook({"keys = \"abcdefghijklmnopqrst\""});  // 20 keys, all there at once
    EXPECT_EQ(Keyboard(0x11).a.x, 0x1E61);
    EXPECT_EQ(Notebook().Keyboard().KeysWaiting(), 15);
    // Stuffing fails here although the script itself still has five keys to come. Those wait
    // outside the buffer and move in as reads make room, whereas a stuffed key that finds no room
    // is gone.
    EXPECT_EQ(Keyboard(0x05, 0x4400).a.l, 1) << "the buffer is full of typed keys";
    std::string typed;
    for (int i = 0; i < 20; ++i) typed += char(Read() & 0xFF);
    EXPECT_EQ(typed, "abcdefghijklmnopqrst") << "none of the script is lost";
}

TEST(KeyboardModel, AReadWithNoKeyLeftStopsTheRun)
{
    InstallTestNotebook({"keys = Enter"});
    EXPECT_EQ(Read(), 0x1C0D);
    try {
        Read();
        ADD_FAILURE() << "the read returned";
    } catch (const MachineFault& fault) {
        EXPECT_EQ(fault.what, "the program waits for a key and the key script has none left");
    }
    // The failed read is logged before the exception leaves, so the log shows what the program was
    // waiting for.
    EXPECT_EQ(KeyboardLog().back(), "int16 10 -> none");
}

TEST(KeyboardModel, FunctionsItDoesNotModelStopTheRun)
{
    // A key is available, so the fault must come from the function number and not from a script
    // that has run out.
    InstallTestNotebook({"keys = Enter"});
    for (uint8_t ah : {0x00, 0x01, 0x12}) EXPECT_THROW(Keyboard(ah), MachineFault) << int(ah);
}

}  // namespace
