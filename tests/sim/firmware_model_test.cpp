// The virtual notebook's firmware answers, as the register contract promises them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"

namespace {

// Clears the whole register set before filling AX, BX and CX, so the carry flag starts at 0. A
// carry of 1 afterwards was therefore set by the model, while a carry of 0 may also mean that the
// model left the flag alone.
Registers Call(uint16_t ax, uint16_t bx, uint16_t cx = 0)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    regs.c.x = cx;
    CallInterrupt(0x15, regs);
    return regs;
}

// E84Bh with the 80-byte buffer the program passes (or a shorter one).
Registers AskIdentity(uint16_t bx, std::vector<uint8_t>& buffer)
{
    Registers regs = {};
    regs.a.x = 0xE84B;
    regs.b.x = bx;
    // The model answers straight into the caller's vector, so the tests read the reply from the
    // buffer they passed in. The length travels as 16 bits, which the sizes used here (40, 79 and
    // 80) fit.
    CallInterruptWithBuffer(0x15, regs, buffer.data(), uint16_t(buffer.size()));
    return regs;
}

// The buffer must hold at least four bytes; nothing checks that here.
uint32_t FirstDword(const std::vector<uint8_t>& buffer)
{
    // Lowest byte first: C0 FF FF FF becomes 0xFFFFFFC0. Each byte is widened before its shift,
    // because a plain uint8_t would be promoted to a signed int and the shift by 24 could reach
    // the sign bit.
    return uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
}

TEST(FirmwareModel, AnswersTheQueriesFromTheProfile)
{
    InstallTestNotebook(
        {"board_id = 0x0433", "ac_line = 0", "region2_compare = no", "mailbox = yes", "mailbox_address = 0x02100000"});
    Registers regs = Call(0xE800, 0);
    EXPECT_EQ(regs.b.x, 0x0433);
    EXPECT_EQ(regs.carry, 0);
    regs = Call(0x530A, 0x0001);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.b.h, 0) << "on battery";
    // The sense is inverted between profile and register: region2_compare = no comes back as BL =
    // 1, because the bit says that the region is to be skipped.
    regs = Call(0xE822, 0x000B);
    EXPECT_EQ(regs.a.h, 0);
    EXPECT_EQ(regs.b.l, 1) << "region 2 left out of verification";
    regs = Call(0xE863, 0);
    EXPECT_EQ(regs.carry, 0);
    EXPECT_EQ(regs.si.e, 0x02100000u);
}

TEST(FirmwareModel, RefusesWhatItDoesNotOffer)
{
    // The three settings switch off what 530Ah, E863h and E822h answered in the test above. E8FFh
    // and 530Ah with BX = 2 must be refused in the same shape: carry set and AH = 86h.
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

TEST(FirmwareModel, VerifiesTheSetupPasswordInTheFormItTakes)
{
    const struct {
        const char* name;
        const char* form;
        // Cell form puts a zero byte after each character, byte form packs them. The rows cross
        // both forms with both firmware settings, so a match in the wrong form counts as a wrong
        // password.
        std::vector<uint8_t> buffer;
        uint8_t status;
    } cases[] = {
        {"cell form", "cells", {'A', 0, 'b', 0, '1', 0}, 0x00},
        {"byte form to a cell firmware", "cells", {'A', 'b', '1'}, 0x80},
        {"byte form", "bytes", {'A', 'b', '1'}, 0x00},
        {"cell form to a byte firmware", "bytes", {'A', 0, 'b', 0, '1', 0}, 0x80},
        {"wrong case", "cells", {'a', 0, 'b', 0, '1', 0}, 0x80},
        {"prefix only", "cells", {'A', 0, 'b', 0}, 0x80},
        {"longer", "bytes", {'A', 'b', '1', '2'}, 0x80},
        {"empty", "cells", {}, 0x80},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({"setup_password = Ab1", std::string("password_form = ") + c.form});
        // Zeroed for each row, so whatever follows the copied bytes reads as zeros. That makes the
        // "empty" row a buffer of 66 zeros, and lets the "longer" row differ from the right
        // password in its fourth byte alone, '2' against 0.
        uint8_t buffer[66] = {};
        std::copy(c.buffer.begin(), c.buffer.end(), buffer);
        Registers regs = {};
        regs.a.x = 0xE822;
        regs.b.l = 0x06;
        CallInterruptWithBuffer(0x15, regs, buffer, sizeof buffer);
        EXPECT_EQ(regs.a.h, c.status) << c.name;
    }
    // The profile can replace the refusal status: 0x81 here, where the rows above saw the default
    // 0x80.
    InstallTestNotebook({"setup_password = Ab1", "password_refusal_status = 0x81"});
    uint8_t wrong[66] = {'x'};
    Registers refused = {};
    refused.a.x = 0xE822;
    refused.b.l = 0x06;
    CallInterruptWithBuffer(0x15, refused, wrong, sizeof wrong);
    EXPECT_EQ(refused.a.h, 0x81) << "the profile's refusal status";
    EXPECT_EQ(refused.carry, 1);
    // Without a setup_password line there is nothing to compare, so even a buffer that was refused
    // a moment ago gets status 0.
    InstallTestNotebook({});
    uint8_t anything[66] = {'x'};
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x06;
    CallInterruptWithBuffer(0x15, regs, anything, sizeof anything);
    EXPECT_EQ(regs.a.h, 0) << "no password required";
}

TEST(FirmwareModel, AnswersTheOneWayQueryAsTheProfileSays)
{
    // clang-format off
    const struct {
        const char* setting;
        uint16_t bx, cx;
        // BH = 0 is shared by "show" and "none", so the carry flag is what tells an answer of
        // "show" from a firmware that lacks the query.
        uint8_t carry, bh;
    } cases[] = {
        {"suppress", 0x0000, 0x00A5, 0, 1},
        {"show", 0x0000, 0x00A5, 0, 0},
        {"none", 0x0000, 0x00A5, 1, 0},
        {"suppress", 0x0001, 0x00A5, 1, 0},  // other inputs are not the query
        {"suppress", 0x0000, 0x00A4, 1, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        InstallTestNotebook({std::string("one_way_query = ") + c.setting});
        const Registers regs = Call(0xE845, c.bx, c.cx);
        EXPECT_EQ(regs.carry, c.carry) << c.setting << " " << c.bx << " " << c.cx;
        EXPECT_EQ(regs.b.h, c.bh) << c.setting << " " << c.bx << " " << c.cx;
    }
}

TEST(FirmwareModel, ResetsTheCmosOnlyWhenAskedAndAble)
{
    // A reset is counted for BX = 1 on a notebook that allows it. The refused rows expect a count
    // of 0 as well as carry, so a call that reports failure must not have reset anything on the
    // way.
    const struct {
        const char* setting;
        uint16_t bx;
        uint8_t carry;
        uint16_t resets;
    } cases[] = {
        {"yes", 0x0001, 0, 1},
        {"no", 0x0001, 1, 0},
        {"yes", 0x0000, 1, 0},
        {"yes", 0x0002, 1, 0},
    };
    for (const auto& c : cases) {
        // A fresh notebook for each row starts the reset counter at 0 again; sharing one would
        // carry the first row's reset into the rows after it.
        InstallTestNotebook({std::string("cmos_reset = ") + c.setting});
        EXPECT_EQ(Call(0xE841, c.bx).carry, c.carry) << c.setting << " " << c.bx;
        EXPECT_EQ(Notebook().Firmware().CmosResets(), c.resets) << c.setting << " " << c.bx;
    }
}

TEST(FirmwareModel, PowerControlTakesTheMachineDownRefusesOrIgnores)
{
    const struct {
        const char* setting;
        uint16_t ax;
        // Three outcomes: "yes" ends the call with an exception, "refused" returns with carry set,
        // and "ignored" returns as if it had worked while the machine stays up.
        bool down;
        uint8_t carry;
        const char* logged;  // the log's last line
    } cases[] = {
        {"yes", 0xE826, true, 0, "power cycle"},
        {"yes", 0xEA5A, true, 0, "power off"},
        {"refused", 0xE826, false, 1, "int15 E826 ebx=00000000"},
        {"refused", 0xEA5A, false, 1, "int15 EA5A ebx=00000000"},
        {"ignored", 0xE826, false, 0, "int15 E826 ebx=00000000"},
        {"ignored", 0xEA5A, false, 0, "int15 EA5A ebx=00000000"},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({std::string("power_control = ") + c.setting});
        Registers regs = {};
        regs.a.x = c.ax;
        // Starts the carry flag at the opposite of what is expected, so the check below passes
        // only if the model wrote it. For "ignored" it goes in as 1 and must come back as 0.
        regs.carry = 1 - c.carry;
        bool wentDown = false;
        try {
            // Going down leaves this call as an exception, so control returns here normally just
            // for the refused and ignored rows.
            CallInterrupt(0x15, regs);
        } catch (const MachinePoweredDown& down) {
            wentDown = true;
            EXPECT_EQ(down.kind, c.ax == 0xE826 ? PowerDownCycle : PowerDownOff) << c.setting;
        }
        EXPECT_EQ(wentDown, c.down) << c.setting << " " << std::hex << c.ax;
        // After a power-down the call never returned to the program, so the carry flag has no
        // meaning and is not compared.
        if (!c.down) {
            EXPECT_EQ(regs.carry, c.carry) << c.setting << " " << std::hex << c.ax;
        }
        // The log can still be read after the machine went down. Its last line is then the power
        // event, not the int15 call that caused it.
        EXPECT_EQ(DescribeLog(Notebook().Log()).back(), c.logged) << c.setting;
    }
}

TEST(FirmwareModel, NamesTheRunningBiosByItsHeaderAddress)
{
    const struct {
        std::vector<std::string> profile;
        // The flash ends at the 4 GB mark, so the address is 4 GB minus the flash size plus the
        // header offset. For 2 MB and offset 0x1FF000 that is 0xFFE00000 + 0x1FF000 = 0xFFFFF000.
        // With no header_offset line the header lies 64 bytes below the top whatever the size,
        // hence 0xFFFFFFC0 for 1 MB and 128 KB alike.
        uint32_t address;
    } cases[] = {
        {{}, 0xFFFFFFC0},  // 64 bytes below the top of a 1 MB flash
        {{"header_offset = 0xE0000"}, 0xFFFE0000},
        {{"flash_size = 0x200000", "header_offset = 0x1FF000"}, 0xFFFFF000},
        {{"flash_size = 0x20000"}, 0xFFFFFFC0},
        {{"flash_size = 0x20000", "header_offset = 0"}, 0xFFFE0000},
    };
    for (const auto& c : cases) {
        InstallTestNotebook(c.profile);
        std::vector<uint8_t> buffer(80, 0);
        const Registers regs = AskIdentity(5, buffer);
        EXPECT_EQ(regs.carry, 0);
        EXPECT_EQ(regs.a.h, 0);
        EXPECT_EQ(FirstDword(buffer), c.address) << testing::PrintToString(c.profile);
    }
}

TEST(FirmwareModel, NamesTheRunningBiosByTwoTexts)
{
    InstallTestNotebook({});
    // Filled with 0xEE, a value that neither the texts nor their NULs contain, so bytes the model
    // did not touch can be recognised.
    std::vector<uint8_t> buffer(80, 0xEE);
    ASSERT_EQ(AskIdentity(0, buffer).carry, 0);
    // The NULs are appended as single characters because a string literal converted to std::string
    // would end at the first one. The two texts and their NULs take 13 + 1 + 10 + 1 = 25 bytes, so
    // byte 25 must still be 0xEE.
    const std::string defaults = std::string("Notebook BIOS") + '\0' + "68ABC 1.00" + '\0';
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + long(defaults.size())), defaults);
    EXPECT_EQ(buffer[defaults.size()], 0xEE) << "nothing past the second text";

    const std::string first(40, 'F'), second(38, 'S');  // 80 bytes with both NULs
    InstallTestNotebook({"identity_first = " + first, "identity_second = " + second});
    // Wipes the first answer, so that a byte left over from it cannot pass for part of the second,
    // which must fill the buffer to its last byte.
    std::fill(buffer.begin(), buffer.end(), 0xEE);
    ASSERT_EQ(AskIdentity(0, buffer).carry, 0);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), first + '\0' + second + '\0');
}

TEST(FirmwareModel, IdentityAnswersThatAreOffOrCannotBeGiven)
{
    const struct {
        std::vector<std::string> profile;
        uint16_t bx;
        uint16_t bufferSize;
        // 0x86 means that the query is off, unknown or has nothing to report; 0x87 means that the
        // buffer is too short. The length is held against the full 80 bytes, not the answer's own
        // size: the default texts need 25 bytes, yet a 40-byte buffer is refused. In the 32-byte
        // flash the default header place, 64 bytes below the top, would lie before its start.
        uint8_t status;
    } cases[] = {
        {{"identity_header = no"}, 5, 80, 0x86},
        {{"identity_names = no"}, 0, 80, 0x86},
        {{"flash_size = 0x20"}, 5, 80, 0x86},  // no room for a header
        {{}, 5, 79, 0x87},
        {{}, 0, 40, 0x87},
        {{}, 1, 80, 0x86},
    };
    for (const auto& c : cases) {
        InstallTestNotebook(c.profile);
        std::vector<uint8_t> buffer(c.bufferSize, 0);
        const Registers regs = AskIdentity(c.bx, buffer);
        EXPECT_EQ(regs.carry, 1) << testing::PrintToString(c.profile) << " bx=" << c.bx;
        EXPECT_EQ(regs.a.h, c.status) << testing::PrintToString(c.profile) << " bx=" << c.bx;
    }
    // The two identity settings are independent: switching the header off must leave the texts
    // available.
    InstallTestNotebook({"identity_header = no"});
    std::vector<uint8_t> buffer(80, 0);
    EXPECT_EQ(AskIdentity(0, buffer).carry, 0) << "the texts answer when the header does not";
}

// The flash service's calls other than the command block: begin, end and the write pre-step.
TEST(FirmwareModel, FlashCallsRequireTheirCallingConvention)
{
    // The rows hold two rules. The upper half of ECX must be zero for each of these calls, so
    // 0x0000FFFF passes and 0x00010000 fails. DS must be 0xF000 for 10h and 0Ah, while 08h and 09h
    // take other values, such as 0x1234.
    const struct {
        uint8_t bl;
        uint16_t ds;
        uint32_t ecx;
        uint8_t carry;
    } cases[] = {
        {0x08, 0x0000, 0x0000FFFF, 0}, {0x08, 0xF000, 0x00010000, 1}, {0x09, 0x1234, 0x00000000, 0},
        {0x09, 0xF000, 0x80000000, 1}, {0x10, 0xF000, 0x0000FFFF, 0}, {0x10, 0x0000, 0x00000000, 1},
        {0x10, 0xF000, 0x00020000, 1}, {0x0A, 0xF001, 0x00000000, 1}, {0x0A, 0xF000, 0x00010000, 1},
    };
    // One notebook serves the whole table, so the rows run in sequence on the same flash service,
    // unlike the tests that install a new one per row.
    InstallTestNotebook({});
    for (const auto& c : cases) {
        Registers regs = {};
        regs.a.x = 0xE822;
        regs.b.l = c.bl;
        regs.ds = c.ds;
        regs.c.e = c.ecx;
        CallInterrupt(0x15, regs);
        EXPECT_EQ(regs.carry, c.carry) << std::hex << int(c.bl) << " " << c.ds << " " << c.ecx;
        EXPECT_EQ(regs.a.h, c.carry ? 0x87 : 0) << std::hex << int(c.bl) << " " << c.ds << " " << c.ecx;
    }
}

}  // namespace
