// The mailbox path: a buffering pass over every bank, the acceptance code, then programming bank by bank.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

namespace {

// Runs the int 15h mailbox protocol against a small simulated flash of four banks. A session
// begins with command 1, buffers each bank with command 5, programs with command 10h and ends with
// command 2. Take and Program write a header into the mailbox and then raise the interrupt, whose
// answer comes back in carry, AH and DX. The order matters: programming is refused until every
// bank has been buffered since the last begin, and the data programmed is what was buffered then.
constexpr uint32_t Mailbox = 0x02000000;
// Must match the profile below: a flash of 0x4000 bytes in banks of 0x1000 gives 4.
constexpr uint32_t Banks = 4;
constexpr uint32_t BankSize = 4096;
constexpr uint16_t Acceptance = 0x1234;

// Repeats the address and the acceptance code of the constants above as profile text, so a change
// to one has to be made in both.
const std::vector<std::string> SmallMailboxNotebook = {"flash_size = 0x4000", "mailbox = yes",
                                                       "mailbox_address = 0x02000000", "mailbox_acceptance = 0x1234"};

// Takes the base lines by value, so the shared profile stays as it is and a test's extra lines
// follow it.
std::vector<std::string> With(std::vector<std::string> lines, const std::vector<std::string>& more)
{
    lines.insert(lines.end(), more.begin(), more.end());
    return lines;
}

// Bank and seed both shift the bytes: with seed 1, byte 0 is 01h in bank 0 and 08h in bank 1, so a
// mixed-up bank is noticed.
std::vector<uint8_t> BankData(uint32_t bank, uint32_t seed)
{
    std::vector<uint8_t> bytes(BankSize);
    for (uint32_t i = 0; i < BankSize; ++i) bytes[i] = uint8_t(i * 31 + bank * 7 + seed + (i >> 8));
    return bytes;
}

// Adds the data as little-endian 32-bit words, wrapping at 32 bits: 01 00 00 00 02 00 00 00 gives
// 3. The size must be a multiple of 4, or the last word would read past the end.
uint32_t WordSum(const std::vector<uint8_t>& bytes)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < bytes.size(); i += 4)
        sum += uint32_t(bytes[i]) | uint32_t(bytes[i + 1]) << 8 | uint32_t(bytes[i + 2]) << 16 |
               uint32_t(bytes[i + 3]) << 24;
    return sum;
}

// The password form the mailbox expects, two bytes a character with the low one first; "Ab"
// becomes 41 00 62 00.
std::vector<uint8_t> Cells(const std::string& text)
{
    std::vector<uint8_t> cells;
    for (char c : text) cells.insert(cells.end(), {uint8_t(c), 0});
    return cells;
}

// The header as the program writes it; each field can be spoiled by a test.
struct Header {
    uint16_t version = 0x0100;
    uint32_t size = 0x1000;
    uint32_t offset = 0;
    uint32_t checksum = 0;
    std::vector<uint8_t> password;
    // In bytes, and kept apart from the password itself so that a test can claim a length that
    // does not match it.
    uint16_t passwordLength = 0;
};

// Builds a header that is valid in every field; the tests for refusals then spoil one field of it.
Header HeaderFor(uint32_t bank, const std::vector<uint8_t>& data, const std::vector<uint8_t>& password = {})
{
    Header header;
    header.offset = bank * BankSize;
    header.checksum = WordSum(data);
    header.password = password;
    header.passwordLength = uint16_t(password.size());
    return header;
}

void PutBytes(uint32_t address, uint32_t value, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) Notebook().WriteByte(address + i, uint8_t(value >> (8 * i)));
}

// The header, the password, and (when given) the bank's data behind the password.
void PutMailbox(const Header& header, const std::vector<uint8_t>& data)
{
    // The fields are packed without padding, which leaves the 32-bit ones at the unaligned offsets
    // 2, 6 and 10; copying a C++ struct would not give this layout.
    PutBytes(Mailbox, header.version, 2);
    PutBytes(Mailbox + 2, header.size, 4);
    PutBytes(Mailbox + 6, header.offset, 4);
    PutBytes(Mailbox + 10, header.checksum, 4);
    PutBytes(Mailbox + 14, header.passwordLength, 2);
    for (size_t i = 0; i < header.password.size(); ++i)
        Notebook().WriteByte(Mailbox + 16 + uint32_t(i), header.password[i]);
    // The data follows the claimed length, not the number of password bytes written: at 16 without
    // a password, at 22 for the six bytes of "Ab1".
    const uint32_t dataAt = Mailbox + 16 + header.passwordLength;
    for (size_t i = 0; i < data.size(); ++i) Notebook().WriteByte(dataAt + uint32_t(i), data[i]);
}

// The defaults for DS and ECX are values the firmware accepts, so a test passes others just to
// provoke a refusal.
Registers MailboxCall(uint16_t command, uint16_t ds = 0xF000, uint32_t ecx = 0)
{
    Registers regs = {};
    regs.a.x = 0xE863;
    regs.b.x = command;
    regs.ds = ds;
    regs.c.e = ecx;
    // A filler other than 0 and the acceptance code, so a DX of 0 afterwards shows that the call
    // wrote its answer.
    regs.d.x = 0xEEEE;
    CallInterrupt(0x15, regs);
    return regs;
}

// Buffers one bank with command 5; the header and the data both have to be in the mailbox.
Registers Take(uint32_t bank, const std::vector<uint8_t>& data, const std::vector<uint8_t>& password = {})
{
    PutMailbox(HeaderFor(bank, data, password), data);
    return MailboxCall(5);
}

// Programs one bank with command 10h. The data serves here to compute the checksum and is not
// placed in the mailbox.
Registers Program(uint32_t bank, const std::vector<uint8_t>& data, const std::vector<uint8_t>& password = {})
{
    PutMailbox(HeaderFor(bank, data, password), {});
    return MailboxCall(0x10);
}

// Returns a copy, so a result kept from before a call can be compared with the flash after it.
std::vector<uint8_t> FlashBank(uint32_t bank)
{
    const std::vector<uint8_t>& flash = Notebook().Flash();
    return std::vector<uint8_t>(flash.begin() + bank * BankSize, flash.begin() + (bank + 1) * BankSize);
}

TEST(Mailbox, AnswersTheAcceptanceCodeOnlyForTheCommandThatCompletesThePass)
{
    InstallTestNotebook(SmallMailboxNotebook);
    const std::vector<uint8_t> erased = Notebook().Flash();
    EXPECT_EQ(MailboxCall(1).d.x, 0) << "begin";
    const uint32_t order[] = {2, 0, 3, 0, 1};  // bank 0 twice: still one bank short
    // The code comes with the fifth take, when bank 1 is the last one missing; the fourth take
    // repeats bank 0 and is accepted with 0.
    const uint16_t replies[] = {0, 0, 0, 0, Acceptance};
    for (size_t i = 0; i < 5; ++i) {
        const Registers regs = Take(order[i], BankData(order[i], 1));
        EXPECT_EQ(regs.carry, 0) << i;
        EXPECT_EQ(regs.d.x, replies[i]) << "take " << i << " of bank " << order[i];
    }
    EXPECT_TRUE(SameBytes(Notebook().Flash(), erased)) << "buffering programs nothing";
    for (uint32_t bank = 0; bank < Banks; ++bank) {
        const Registers regs = Program(bank, BankData(bank, 1));
        EXPECT_EQ(regs.carry, 0) << bank;
        EXPECT_EQ(regs.d.x, 0) << bank;
        EXPECT_TRUE(SameBytes(FlashBank(bank), BankData(bank, 1))) << bank;
    }
    EXPECT_EQ(MailboxCall(2).d.x, 0) << "end";
}

TEST(Mailbox, ProgramsOnlyAfterACompletePassInsideIt)
{
    InstallTestNotebook(SmallMailboxNotebook);
    const std::vector<uint8_t> erased = Notebook().Flash();
    EXPECT_EQ(Take(0, BankData(0, 1)).a.h, 0x8B) << "take before begin";
    EXPECT_EQ(Program(0, BankData(0, 1)).a.h, 0x8B) << "program before begin";
    MailboxCall(1);
    // Stops one bank short on purpose, so the next program call meets an open but incomplete pass.
    for (uint32_t bank = 0; bank + 1 < Banks; ++bank) ASSERT_EQ(Take(bank, BankData(bank, 1)).carry, 0);
    EXPECT_EQ(Program(0, BankData(0, 1)).a.h, 0x8B) << "one bank not buffered";
    ASSERT_EQ(Take(Banks - 1, BankData(Banks - 1, 1)).d.x, Acceptance);
    MailboxCall(1);
    EXPECT_EQ(Program(0, BankData(0, 1)).a.h, 0x8B) << "a new begin clears the pass";
    // Completes a second pass, so that the refusal after command 2 can come from the end alone and
    // not from a missing bank.
    for (uint32_t bank = 0; bank < Banks; ++bank) ASSERT_EQ(Take(bank, BankData(bank, 2)).carry, 0);
    MailboxCall(2);
    EXPECT_EQ(Program(0, BankData(0, 2)).a.h, 0x8B) << "after the end";
    // The flash is still in its first state after the four refused program calls, the buffered
    // banks included.
    EXPECT_TRUE(SameBytes(Notebook().Flash(), erased));
}

TEST(Mailbox, ProgramsTheBankAsBufferedAndChecksItsChecksum)
{
    InstallTestNotebook(SmallMailboxNotebook);
    MailboxCall(1);
    for (uint32_t bank = 0; bank < Banks; ++bank) ASSERT_EQ(Take(bank, BankData(bank, 3)).carry, 0);
    // The header of command 10h names the bank and its checksum; the data comes from the staging store.
    Header other = HeaderFor(1, BankData(1, 3));
    // One more than the sum of the buffered bank, so the bank is found but answers 8Ah for the
    // checksum.
    other.checksum += 1;
    PutMailbox(other, {});
    const Registers wrong = MailboxCall(0x10);
    EXPECT_EQ(wrong.carry, 1);
    EXPECT_EQ(wrong.a.h, 0x8A);
    // The checksum is that of the buffered data while the mailbox holds zeros. The call succeeds
    // and bank 2 receives the buffered bytes, so neither the check nor the programming read the
    // mailbox data.
    PutMailbox(HeaderFor(2, BankData(2, 3)),
               std::vector<uint8_t>(BankSize, 0x00));  // whatever lies behind the header is not used
    EXPECT_EQ(MailboxCall(0x10).carry, 0);
    EXPECT_TRUE(SameBytes(FlashBank(2), BankData(2, 3)));
}

TEST(Mailbox, RefusesBadHeaders)
{
    const std::vector<uint8_t> data = BankData(1, 5);
    const struct {
        const char* name;
        // Changes one field of a valid header. The two password lengths also move the data, as
        // PutMailbox places it by the length, but 89h is expected and not the checksum's 8Ah.
        void (*spoil)(Header&);
        uint8_t status;
    } cases[] = {
        {"version", [](Header& h) { h.version = 0x0101; }, 0x89},
        {"size", [](Header& h) { h.size = 0x0800; }, 0x89},
        {"offset inside a bank", [](Header& h) { h.offset = 0x1800; }, 0x89},
        {"offset beyond the flash", [](Header& h) { h.offset = 0x4000; }, 0x89},
        {"odd password length", [](Header& h) { h.passwordLength = 3; }, 0x89},
        {"password longer than 66", [](Header& h) { h.passwordLength = 68; }, 0x89},
        {"checksum", [](Header& h) { h.checksum += 1; }, 0x8A},
    };
    for (const auto& c : cases) {
        // Each case starts on a new notebook with an open pass, so the refusal cannot come from a
        // missing begin.
        InstallTestNotebook(SmallMailboxNotebook);
        MailboxCall(1);
        Header header = HeaderFor(1, data);
        c.spoil(header);
        PutMailbox(header, data);
        const Registers regs = MailboxCall(5);
        EXPECT_EQ(regs.carry, 1) << c.name;
        EXPECT_EQ(regs.a.h, c.status) << c.name;
        EXPECT_EQ(regs.d.x, 0) << c.name;
    }
}

TEST(Mailbox, ChecksThePasswordInCellFormWithItsLength)
{
    const struct {
        const char* name;
        const char* machinePassword;  // "" for none
        // Given in bytes as it lies in the mailbox, with its size as the length in the header. The
        // byte form is padded to six bytes, the length of the right password, so its contents
        // alone are wrong; the extra empty cell makes eight.
        std::vector<uint8_t> password;
        uint8_t status;
    } cases[] = {
        {"right", "Ab1", Cells("Ab1"), 0},
        {"wrong character", "Ab1", Cells("Ab2"), 0x80},
        {"byte form", "Ab1", {'A', 'b', '1', 0, 0, 0}, 0x80},
        {"one cell short", "Ab1", Cells("Ab"), 0x80},
        {"an extra empty cell", "Ab1", {'A', 0, 'b', 0, '1', 0, 0, 0}, 0x80},
        {"none given", "Ab1", {}, 0x80},
        // Without a machine password the data lies right after what the header says was given.
        {"none needed, none given", "", {}, 0},
        {"none needed, one given", "", Cells("xyz"), 0},
    };
    for (const auto& c : cases) {
        InstallTestNotebook(With(SmallMailboxNotebook, {std::string("setup_password = ") + c.machinePassword}));
        MailboxCall(1);
        // A single take is enough, since the password is checked with every take and the pass need
        // not be complete.
        const Registers regs = Take(3, BankData(3, 6), c.password);
        EXPECT_EQ(regs.a.h, c.status) << c.name;
        EXPECT_EQ(regs.carry, c.status != 0 ? 1 : 0) << c.name;
    }
}

TEST(Mailbox, FailsTheNamedBankAsOftenAsTheProfileSays)
{
    // Bank 2 fails to buffer once with 33h. The write rule has no count, so bank 1 fails with 44h
    // each time.
    InstallTestNotebook(With(SmallMailboxNotebook, {"fail_buffer = 2 0x33 1", "fail_write = 1 0x44"}));
    MailboxCall(1);
    // Leaves bank 2 for last, so the retry after its failure is the take that completes the pass
    // and earns the acceptance code.
    for (uint32_t bank : {0, 1, 3}) ASSERT_EQ(Take(bank, BankData(bank, 7)).carry, 0);
    const Registers failed = Take(2, BankData(2, 7));
    EXPECT_EQ(failed.a.h, 0x33);
    EXPECT_EQ(failed.d.x, 0) << "a failed take does not complete the pass";
    EXPECT_EQ(Take(2, BankData(2, 7)).d.x, Acceptance);
    const std::vector<uint8_t> bank1Before = FlashBank(1);
    // The pass is complete, so these refusals come from the rule and not from the protocol's
    // order.
    for (int attempt = 0; attempt < 3; ++attempt) EXPECT_EQ(Program(1, BankData(1, 7)).a.h, 0x44) << attempt;
    EXPECT_TRUE(SameBytes(FlashBank(1), bank1Before));
    // The failures of bank 1 do not end the session: another bank can still be programmed.
    EXPECT_EQ(Program(0, BankData(0, 7)).carry, 0);
    EXPECT_TRUE(SameBytes(FlashBank(0), BankData(0, 7)));
}

TEST(Mailbox, RefusesCallsOnNotebooksWithoutOneOrOutsideTheConvention)
{
    // clang-format off
    const struct {
        std::vector<std::string> profile;
        uint16_t command, ds;
        uint32_t ecx;
        // 86h answers a notebook without a mailbox and a command that is not known, such as 3. 87h
        // answers a DS other than F000h or any bit set in the upper half of ECX, even for commands
        // that are otherwise valid.
        uint8_t status;
    } cases[] = {
        {{"mailbox = no"}, 0, 0xF000, 0, 0x86},
        {{"mailbox = no"}, 1, 0xF000, 0, 0x86},
        {SmallMailboxNotebook, 1, 0x0000, 0, 0x87},
        {SmallMailboxNotebook, 5, 0xF000, 0x00010000, 0x87},
        {SmallMailboxNotebook, 0x10, 0xE000, 0, 0x87},
        {SmallMailboxNotebook, 2, 0xF000, 0xFFFF0000, 0x87},
        {SmallMailboxNotebook, 3, 0xF000, 0, 0x86},
    };
    // clang-format on
    for (const auto& c : cases) {
        InstallTestNotebook(c.profile);
        const Registers regs = MailboxCall(c.command, c.ds, c.ecx);
        EXPECT_EQ(regs.carry, 1) << c.command << " " << std::hex << c.ds << " " << c.ecx;
        EXPECT_EQ(regs.a.h, c.status) << c.command << " " << std::hex << c.ds << " " << c.ecx;
    }
    InstallTestNotebook(SmallMailboxNotebook);
    // The counterpart to the ECX refusals above: with all 16 lower bits set, the begin command is
    // still accepted.
    EXPECT_EQ(MailboxCall(1, 0xF000, 0x0000FFFF).carry, 0) << "the lower half of ECX is free";
}

}  // namespace
