// The virtual notebook's firmware answers, as the register contract promises them.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/notebook.h"

namespace {

Registers Call(uint16_t ax, uint16_t bx)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    CallInterrupt(0x15, regs);
    return regs;
}

TEST(FirmwareModel, AnswersTheQueriesFromTheProfile)
{
    InstallTestNotebook({"board_id = 0x0433", "ac_line = 0", "region2_compare = no", "mailbox = yes",
                         "mailbox_address = 0x02100000"});
    Registers regs = Call(0xE800, 0);
    EXPECT_EQ(regs.b.x, 0x0433);
    EXPECT_EQ(regs.carry, 0);
    regs = Call(0x530A, 0x0001);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.b.h, 0) << "on battery";
    regs = Call(0xE822, 0x000B);
    EXPECT_EQ(regs.a.h, 0);
    EXPECT_EQ(regs.b.l, 1) << "region 2 left out of verification";
    regs = Call(0xE863, 0);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.si.e, 0x02100000u);
}

TEST(FirmwareModel, RefusesWhatItDoesNotOffer)
{
    InstallTestNotebook({"apm = no", "mailbox = no", "regions = no"});
    const struct {
        uint16_t ax, bx;
    } calls[] = {{0x530A, 0x0001}, {0xE863, 0}, {0xE822, 0x000C}, {0xE8FF, 0}, {0x530A, 0x0002}};
    for (const auto& call : calls) {
        const Registers regs = Call(call.ax, call.bx);
        EXPECT_EQ(regs.carry, 1) << std::hex << call.ax << " " << call.bx;
        EXPECT_EQ(regs.a.h, 0x86) << std::hex << call.ax << " " << call.bx;
    }
}

TEST(FirmwareModel, VerifiesTheSetupPasswordInCellOrByteForm)
{
    InstallTestNotebook({"setup_password = Ab1"});
    const struct {
        const char* name;
        std::vector<uint8_t> buffer;
        uint8_t status;
    } cases[] = {
        {"cell form", {'A', 0, 'b', 0, '1', 0}, 0x00},
        {"byte form", {'A', 'b', '1'}, 0x00},
        {"wrong case", {'a', 0, 'b', 0, '1', 0}, 0x80},
        {"prefix only", {'A', 0, 'b', 0}, 0x80},
        {"longer", {'A', 'b', '1', '2'}, 0x80},
        {"empty", {}, 0x80},
    };
    for (const auto& c : cases) {
        uint8_t buffer[66] = {};
        std::copy(c.buffer.begin(), c.buffer.end(), buffer);
        Registers regs = {};
        regs.a.x = 0xE822;
        regs.b.l = 0x06;
        CallInterruptWithBuffer(0x15, regs, buffer, sizeof buffer);
        EXPECT_EQ(regs.a.h, c.status) << c.name;
    }
    InstallTestNotebook({});
    uint8_t anything[66] = {'x'};
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x06;
    CallInterruptWithBuffer(0x15, regs, anything, sizeof anything);
    EXPECT_EQ(regs.a.h, 0) << "no password required";
}

}  // namespace
