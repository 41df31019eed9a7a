// The command block's read and write commands, their refusals and the faults a profile injects.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

namespace {

// Drives the simulated int 15h flash service through a checksummed command block in memory and
// compares the status, the buffer and the flash with what each case expects. A test installs a
// notebook, fills the flash and the source buffer with different patterns, then calls Issue, which
// places the block and raises the interrupt. The notebook is global state: installing comes first,
// and fault counters and read passes run on from call to call until the next install. Success is
// carry 0 with AH 0, a refusal is carry 1 with the status in AH.
constexpr uint32_t BlockAddress = 0x5000;
constexpr uint32_t Conventional = 0x20000;
constexpr uint32_t Extended = 0x01600000;
constexpr uint32_t FlashSize = 0x100000;

// The fields a test varies; PlaceBlock adds the signature and the checksum. The command is wider
// here than in memory, where its low byte alone is stored.
struct Block {
    uint16_t command;
    uint32_t buffer;
    uint32_t offset;
    uint32_t size;
    std::vector<uint8_t> password = {};  // as it lies in the block, cell or byte form
};

// Stores the low byte first: 0x5000 becomes 00 50 00 00.
void Put32(uint32_t address, uint32_t value)
{
    for (uint32_t i = 0; i < 4; ++i) Notebook().WriteByte(address + i, uint8_t(value >> (8 * i)));
}

// Lays out 111 bytes: signature at 0, buffer at 8, offset at 16, size at 20, command at 24,
// password from 28 and checksum at 110. A password has room for 82 bytes before it would reach the
// checksum.
void PlaceBlock(const Block& block, uint32_t at = BlockAddress)
{
    const char signature[] = "ROMIMAGE";
    // Clearing first removes what an earlier block left, such as a longer password, and zeroes the
    // gaps between the fields, which count in the checksum too.
    for (uint32_t i = 0; i < 111; ++i) Notebook().WriteByte(at + i, 0);
    for (uint32_t i = 0; i < 8; ++i) Notebook().WriteByte(at + i, uint8_t(signature[i]));
    Put32(at + 8, block.buffer);
    Put32(at + 16, block.offset);
    Put32(at + 20, block.size);
    Notebook().WriteByte(at + 24, uint8_t(block.command));
    for (size_t i = 0; i < block.password.size(); ++i) Notebook().WriteByte(at + 28 + uint32_t(i), block.password[i]);
    uint8_t sum = 0;
    for (uint32_t i = 0; i < 110; ++i) sum = uint8_t(sum + Notebook().ReadByte(at + i));
    // The last byte brings the sum of all 111 to 0 modulo 256: if the first 110 add up to 2Fh, it
    // is D1h.
    Notebook().WriteByte(at + 110, uint8_t(0u - sum));
}

// Raises the interrupt without touching memory, for tests that have moved or spoiled the block
// themselves. No register carries the block's address, so the firmware has to find it by
// searching.
Registers IssuePlaced()
{
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x0A;
    regs.ds = 0xF000;
    CallInterrupt(0x15, regs);
    return regs;
}

// Rewrites the block at BlockAddress before the call, so any change a test made to that block
// beforehand is lost; use IssuePlaced to keep it.
Registers Issue(const Block& block)
{
    PlaceBlock(block);
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x0A;
    regs.ds = 0xF000;
    CallInterrupt(0x15, regs);
    return regs;
}

// Bytes that differ from bank to bank and within each bank.
std::vector<uint8_t> Pattern(uint32_t size, uint32_t seed)
{
    std::vector<uint8_t> bytes(size);
    // With seed 1, byte 0 is 01h and byte 0x1000, the first of bank 1, is 1Eh, so data landing in
    // the wrong bank shows up.
    for (uint32_t i = 0; i < size; ++i) bytes[i] = uint8_t((i * 7 + (i >> 12) * 13 + seed) ^ (i >> 8));
    return bytes;
}

// Reads through the notebook's memory, so it sees what the firmware stored there and not a copy
// held by the test.
std::vector<uint8_t> Memory(uint32_t address, uint32_t count)
{
    std::vector<uint8_t> bytes(count);
    for (uint32_t i = 0; i < count; ++i) bytes[i] = Notebook().ReadByte(address + i);
    return bytes;
}

void PutMemory(uint32_t address, const std::vector<uint8_t>& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i) Notebook().WriteByte(address + uint32_t(i), bytes[i]);
}

// The range must lie inside the bytes, as nothing here checks it.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, uint32_t offset, uint32_t size)
{
    return std::vector<uint8_t>(bytes.begin() + offset, bytes.begin() + offset + size);
}

// Writes each character as a 16-bit cell, low byte first: "Ab1" becomes 41 00 62 00 31 00.
std::vector<uint8_t> Cells(const std::string& text)
{
    std::vector<uint8_t> cells;
    for (char c : text) cells.insert(cells.end(), {uint8_t(c), 0});
    return cells;
}

TEST(FlashReadCommand, StoresAnyLengthOfTheFlashAtTheBuffer)
{
    // clang-format off
    const struct {
        uint32_t buffer, offset, size;
    } cases[] = {
        {Conventional, 0x00000, 0x10000},
        {Conventional, 0xF0000, 0x10000},
        {Conventional, 0xFFF00, 0x100},  // a shorter last piece
        {Extended, 0x12345, 1},
        {Extended, 0x80000, 0x80000},
    };
    // clang-format on
    for (const auto& c : cases) {
        InstallTestNotebook({});
        Notebook().Flash() = Pattern(FlashSize, 1);
        // A marker right behind the buffer, set before the read, which must survive it; a read
        // that rounded its size up, say from 1 byte to a bank, would overwrite it.
        Notebook().WriteByte(c.buffer + c.size, 0xA5);
        const Registers regs = Issue(Block{2, c.buffer, c.offset, c.size});
        EXPECT_EQ(regs.carry, 0) << std::hex << c.offset << " " << c.size;
        EXPECT_EQ(regs.a.h, 0);
        EXPECT_TRUE(SameBytes(Memory(c.buffer, c.size), Slice(Notebook().Flash(), c.offset, c.size)))
            << std::hex << c.offset << " " << c.size;
        EXPECT_EQ(Notebook().ReadByte(c.buffer + c.size), 0xA5) << "nothing past the size";
    }
}

TEST(FlashWriteCommand, ProgramsWholeBanksFromConventionalMemory)
{
    // Offsets and sizes are multiples of the 0x1000 byte bank, and the source ends at or below
    // A0000h; the refusal table further down breaks each of these rules.
    const struct {
        uint32_t buffer, offset, size;
    } cases[] = {
        {Conventional, 0x00000, 0x10000},
        {Conventional, 0x03000, 0x01000},
        {0x90000, 0xF0000, 0x10000},  // up to the end of conventional memory and of the flash
    };
    for (const auto& c : cases) {
        InstallTestNotebook({});
        const std::vector<uint8_t> before = Pattern(FlashSize, 1);
        Notebook().Flash() = before;
        // A seed other than the flash's own keeps the new data distinct from the old bytes.
        const std::vector<uint8_t> data = Pattern(c.size, 99);
        PutMemory(c.buffer, data);
        const Registers regs = Issue(Block{3, c.buffer, c.offset, c.size});
        EXPECT_EQ(regs.carry, 0) << std::hex << c.offset;
        // The comparison covers the whole flash and not just the written range, so a byte changed
        // outside it fails the test as well.
        std::vector<uint8_t> expected = before;
        std::copy(data.begin(), data.end(), expected.begin() + c.offset);
        EXPECT_TRUE(SameBytes(Notebook().Flash(), expected)) << std::hex << c.offset;
    }
}

// After a first command the block is looked for where it was found; one that has moved is found
// where it lies now, one spoiled and nowhere else is not found at all.
TEST(FlashCommand, FindsTheBlockWhereItLiesNow)
{
    constexpr uint32_t Elsewhere = 0x7000;
    const Block read = {2, Conventional, 0x3000, 0x1000};
    const struct {
        const char* name;
        uint32_t second;     // where the read command lies; 0: not placed
        uint8_t firstBlock;  // what the first block's byte 30 becomes before the read
        bool wipeFirst;      // its signature cleared
        uint8_t status;
    } cases[] = {
        {"in the same place", BlockAddress, 0, false, 0},
        {"moved, the first wiped", Elsewhere, 0, true, 0},
        {"moved, the first spoiled", Elsewhere, 0x55, false, 0},
        {"moved below the first, which is wiped", 0x1000, 0, true, 0},
        {"spoiled in place and nowhere else", 0, 0x55, false, 0x82},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({});
        Notebook().Flash() = Pattern(FlashSize, 7);
        // The information command succeeds with the block at BlockAddress, so the firmware has
        // already found it there before the cases move or spoil it.
        ASSERT_EQ(Issue(Block{0, Conventional, 0, 0x10000}).carry, 0) << c.name;
        // For the same place this replaces the information block with the read command. With 0 the
        // old block stays alone, to be spoiled on the next line.
        if (c.second != 0) PlaceBlock(read, c.second);
        // Byte 30 lies in the checksummed area and was 0, so 55h there breaks the zero sum while
        // the signature stays intact. The address check keeps a block just placed at the same
        // address from being spoiled.
        if (c.firstBlock != 0 && c.second != BlockAddress) Notebook().WriteByte(BlockAddress + 30, c.firstBlock);
        // Clears the first letter of the signature, which is enough to make the block
        // unrecognizable.
        if (c.wipeFirst) Notebook().WriteByte(BlockAddress, 0);
        // Issue would write a fresh block at BlockAddress and undo the setup.
        const Registers regs = IssuePlaced();
        EXPECT_EQ(regs.a.h, c.status) << c.name;
        EXPECT_EQ(regs.carry, c.status != 0 ? 1 : 0) << c.name;
        if (c.status == 0) {
            EXPECT_TRUE(SameBytes(Memory(Conventional, 0x1000), Slice(Notebook().Flash(), 0x3000, 0x1000))) << c.name;
        }
    }
}

TEST(FlashCommand, RefusesWhatLiesOutsideTheFlashOrItsRules)
{
    // Two statuses are told apart: 84h for a range, alignment or buffer that breaks the rules, 83h
    // for a command number that is not known. The ranges are chosen at the edges: a read of 0x2000
    // from 0xFF000 ends 0x1000 past the flash, and a write of 0x2000 from 0x9F000 ends at 0xA1000.
    const struct {
        const char* name;
        Block block;
        uint8_t status;
    } cases[] = {
        {"read beyond the end", {2, Conventional, 0xFF000, 0x2000}, 0x84},
        {"read of nothing", {2, Conventional, 0, 0}, 0x84},
        {"read offset past the end", {2, Conventional, 0x100000, 1}, 0x84},
        {"read into the ROM window", {2, 0xFFF80000, 0, 0x10000}, 0x84},
        {"read wrapping past 4 GB", {2, 0xFFFFFF00, 0, 0x1000}, 0x84},
        {"write at an offset inside a bank", {3, Conventional, 0x800, 0x1000}, 0x84},
        {"write of half a bank", {3, Conventional, 0x1000, 0x800}, 0x84},
        {"write of nothing", {3, Conventional, 0x1000, 0}, 0x84},
        {"write beyond the end", {3, Conventional, 0x100000, 0x1000}, 0x84},
        {"write from extended memory", {3, Extended, 0, 0x1000}, 0x84},
        {"write crossing A0000h", {3, 0x9F000, 0, 0x2000}, 0x84},
        {"command 1", {1, Conventional, 0, 0x1000}, 0x83},
        {"command 4", {4, Conventional, 0, 0x1000}, 0x83},
    };
    for (const auto& c : cases) {
        InstallTestNotebook({});
        const std::vector<uint8_t> before = Pattern(FlashSize, 3);
        Notebook().Flash() = before;
        // Gives the write cases source bytes that differ from the flash, so a write that went
        // through in spite of its status would be noticed.
        PutMemory(Conventional, Pattern(0x2000, 4));
        const Registers regs = Issue(c.block);
        EXPECT_EQ(regs.carry, 1) << c.name;
        EXPECT_EQ(regs.a.h, c.status) << c.name;
        EXPECT_TRUE(SameBytes(Notebook().Flash(), before)) << c.name;
    }
}

TEST(FlashCommand, ReadAndWriteNeedTheSetupPasswordInformationDoesNot)
{
    // clang-format off
    const struct {
        const char* name;
        uint16_t command;
        std::vector<uint8_t> password;
        uint8_t status;
    } cases[] = {
        {"read, cell form", 2, Cells("Ab1"), 0},
        {"read, byte form to a cell firmware", 2, {'A', 'b', '1'}, 0x80},
        {"read, wrong", 2, Cells("Ab2"), 0x80},
        {"read, none", 2, {}, 0x80},
        {"write, cell form", 3, Cells("Ab1"), 0},
        {"write, wrong", 3, Cells("ab1"), 0x80},
        {"write, longer", 3, Cells("Ab12"), 0x80},
        {"information, none", 0, {}, 0},
    };
    // clang-format on
    for (const auto& c : cases) {
        // The password is given as plain text in the profile, while the block must carry it in
        // cell form; the byte form of the same three letters is refused.
        InstallTestNotebook({"setup_password = Ab1"});
        const std::vector<uint8_t> before = Pattern(FlashSize, 5);
        Notebook().Flash() = before;
        PutMemory(Conventional, Pattern(0x1000, 6));
        const Registers regs = Issue(Block{c.command, Conventional, 0x4000, 0x1000, c.password});
        EXPECT_EQ(regs.a.h, c.status) << c.name;
        EXPECT_EQ(regs.carry, c.status != 0 ? 1 : 0) << c.name;
        // A change of the flash is expected from an accepted write alone; reads, information and
        // refused writes must leave it equal to before.
        const bool programmed = c.command == 3 && c.status == 0;
        EXPECT_EQ(Notebook().Flash() != before, programmed) << c.name;
    }
}

TEST(FlashWriteCommand, FailsForTheNamedBankAsOftenAsTheProfileSays)
{
    // clang-format off
    const struct {
        // The fields are bank, status, number of failures and number of covering writes let
        // through first. A count that is absent or 0 has no limit, and the last field defaults to
        // none. So "5 0x86 1 2" lets two writes pass, fails the third with 86h and lets the fourth
        // pass.
        const char* rule;
        // A rule applies when its bank lies in the range: 0x05000 is bank 5, and 0x10000 bytes
        // from 0 cover banks 0 to 15, so a rule for bank 16 is never met.
        uint32_t offset, size;                 // the write repeated
        std::vector<uint8_t> statuses;         // of the attempts, in order
    } cases[] = {
        {"5 0x59 2", 0x00000, 0x10000, {0x59, 0x59, 0x00, 0x00}},  // banks 0-15 cover bank 5
        {"5 0x58", 0x05000, 0x01000, {0x58, 0x58, 0x58, 0x58}},    // absent: every time
        {"5 0x58 0", 0x05000, 0x01000, {0x58, 0x58, 0x58}},
        {"5 0x20 1", 0x04000, 0x01000, {0x00, 0x00}},              // bank 4 alone is not covered
        {"5 0x20 1", 0x06000, 0x01000, {0x00}},
        {"16 0x20 1", 0x00000, 0x10000, {0x00}},
        {"5 0x86 0 1", 0x05000, 0x01000, {0x00, 0x86, 0x86}},       // programs once, then never again
        {"5 0x86 1 2", 0x05000, 0x01000, {0x00, 0x00, 0x86, 0x00}},
    };
    // clang-format on
    for (const auto& c : cases) {
        InstallTestNotebook({std::string("fail_write = ") + c.rule});
        const std::vector<uint8_t> before = Pattern(FlashSize, 7);
        Notebook().Flash() = before;
        const std::vector<uint8_t> data = Pattern(c.size, 8);
        PutMemory(Conventional, data);
        bool programmed = false;
        // All attempts run on one installed notebook, because the rule's counters have to carry
        // over from one to the next.
        for (size_t attempt = 0; attempt < c.statuses.size(); ++attempt) {
            const Registers regs = Issue(Block{3, Conventional, c.offset, c.size});
            EXPECT_EQ(regs.a.h, c.statuses[attempt]) << c.rule << " attempt " << attempt;
            EXPECT_EQ(regs.carry, c.statuses[attempt] != 0 ? 1 : 0) << c.rule << " attempt " << attempt;
            // Stays true once a write has succeeded, since a later failure leaves the programmed
            // data in place. With "5 0x86 0 1" the first attempt programs, and the flash still
            // holds the data after the two failures.
            programmed = programmed || c.statuses[attempt] == 0;
            EXPECT_EQ(Slice(Notebook().Flash(), c.offset, c.size) == data, programmed)
                << c.rule << " attempt " << attempt << ": a failed write programs nothing";
        }
    }
}

// A write that answers success while the flash keeps other bytes: one bit flipped, or the old bank.
TEST(FlashWriteCommand, LiesAboutTheNamedBankAsOftenAsTheProfileSays)
{
    // Different seeds make the old bank and the new data differ, so the "old" lie can be told from
    // an honest write.
    const std::vector<uint8_t> before = Pattern(FlashSize, 7);
    const std::vector<uint8_t> data = Pattern(0x1000, 8);
    for (const char* mode : {"flip", "old"}) {
        InstallTestNotebook({std::string("lie_write = 5 ") + mode + " 1"});
        Notebook().Flash() = before;
        PutMemory(Conventional, data);
        EXPECT_EQ(Issue(Block{3, Conventional, 0x5000, 0x1000}).a.h, 0) << mode << ": success is answered";
        // What the flash holds after a "flip" lie: the new data with the lowest bit changed in the
        // byte at the middle of the bank.
        std::vector<uint8_t> kept = data;
        kept[0x800] ^= 1;
        EXPECT_EQ(Slice(Notebook().Flash(), 0x5000, 0x1000),
                  std::string(mode) == "flip" ? kept : Slice(before, 0x5000, 0x1000))
            << mode;
        // The rule's last field allows one lie, so the same write repeated now really programs the
        // bank. The status is 0 both times, which is why the flash itself has to be compared.
        EXPECT_EQ(Issue(Block{3, Conventional, 0x5000, 0x1000}).a.h, 0);
        EXPECT_EQ(Slice(Notebook().Flash(), 0x5000, 0x1000), data) << mode << ": it lied once";
    }
}

// The power goes while the named bank is written: the banks before it are written, it is erased, the
// rest is as it was.
TEST(FlashWriteCommand, StopsTheMachineBeforeTheBankWhereThePowerGoes)
{
    InstallTestNotebook({"power_lost_at_bank = 3"});
    const std::vector<uint8_t> before = Pattern(FlashSize, 7);
    Notebook().Flash() = before;
    const std::vector<uint8_t> data = Pattern(0x10000, 8);
    PutMemory(Conventional, data);
    // Stays false when nothing is thrown and also when the machine went down for another reason,
    // so the one check below covers both.
    bool lost = false;
    try {
        Issue(Block{3, Conventional, 0, 0x10000});
    } catch (const MachinePoweredDown& down) {
        lost = down.kind == PowerDownLost;
    }
    EXPECT_TRUE(lost);
    // Bank 3 begins at 0x3000, so banks 0 to 2 hold the new data, bank 3 reads as FFh and the old
    // pattern resumes at 0x4000.
    EXPECT_EQ(Slice(Notebook().Flash(), 0, 0x3000), Slice(data, 0, 0x3000));
    EXPECT_EQ(Slice(Notebook().Flash(), 0x3000, 0x1000), std::vector<uint8_t>(0x1000, 0xFF))
        << "erased, not programmed";
    EXPECT_EQ(Slice(Notebook().Flash(), 0x4000, FlashSize - 0x4000), Slice(before, 0x4000, FlashSize - 0x4000));
}

// For int 15h calls that take their arguments in AX and BX; it places no command block.
Registers FirmwareCall(uint16_t ax, uint16_t bx)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    CallInterrupt(0x15, regs);
    return regs;
}

TEST(FlashCalls, TheAcLineGoesAtItsBankAndBeginAndEndFailOnTheirOwn)
{
    InstallTestNotebook({"ac_lost_at_bank = 2", "fail_begin = yes", "fail_end = yes"});
    // Function 530Ah reports the power status, with the AC line in BH: 1 on AC, 0 on battery.
    EXPECT_EQ(FirmwareCall(0x530A, 0x0001).b.h, 1) << "on AC";
    PutMemory(Conventional, Pattern(0x10000, 8));
    EXPECT_EQ(Issue(Block{3, Conventional, 0, 0x1000}).a.h, 0);
    EXPECT_EQ(FirmwareCall(0x530A, 0x0001).b.h, 1) << "bank 0 leaves the AC line";
    // This write covers banks 0 to 15 and so passes bank 2, where the AC line goes; unlike a loss
    // of power, that does not stop the programming.
    EXPECT_EQ(Issue(Block{3, Conventional, 0, 0x10000}).a.h, 0) << "the writes go on";
    EXPECT_EQ(FirmwareCall(0x530A, 0x0001).b.h, 0) << "battery from bank 2 on";
    // Begin and end are selectors 08h and 09h of the same E822h service; both fail although the
    // writes before them succeeded.
    for (uint16_t selector : {0x08, 0x09}) {
        const Registers regs = FirmwareCall(0xE822, selector);
        EXPECT_EQ(regs.carry, 1) << selector;
        EXPECT_EQ(regs.a.h, 0x86) << selector;
    }
}

// One read pass: the whole flash in 64 KB pieces from offset 0; the statuses and what was read.
std::vector<uint8_t> ReadPass(std::vector<uint8_t>& statuses)
{
    std::vector<uint8_t> read;
    // The first read, at offset 0, is what starts a new pass. The flash of 0x100000 bytes gives 16
    // reads, hence 16 statuses.
    for (uint32_t offset = 0; offset < FlashSize; offset += 0x10000) {
        statuses.push_back(Issue(Block{2, Extended, offset, 0x10000}).a.h);
        // Every piece lands in the same buffer and must be copied out before the next read. After
        // a failed read the piece proves nothing, so check the statuses before using the bytes.
        const std::vector<uint8_t> piece = Memory(Extended, 0x10000);
        read.insert(read.end(), piece.begin(), piece.end());
    }
    return read;
}

TEST(FlashReadCommand, DeliversOneByteChangedDifferentlyDuringEachListedPass)
{
    InstallTestNotebook({"corrupt_read_passes = 2 4", "corrupt_read_offset = 0x20010"});
    const std::vector<uint8_t> flash = Pattern(FlashSize, 9);
    Notebook().Flash() = flash;
    // The expected flash for a listed pass. The byte at 0x20010 is 19h in this pattern; pass 2
    // flips it with 3 to 1Ah and pass 4 with 5 to 1Ch, so two bad passes never agree with each
    // other.
    const auto corrupted = [&](int pass) {
        std::vector<uint8_t> bytes = flash;
        bytes[0x20010] = uint8_t(bytes[0x20010] ^ (1 + pass));
        return bytes;
    };

    // A read that does not start at offset 0 begins no pass: this is still before pass 1.
    ASSERT_EQ(Issue(Block{2, Extended, 0x20000, 0x10000}).a.h, 0);
    // This range includes the byte to be corrupted, yet it arrives unchanged because no pass has
    // begun.
    EXPECT_TRUE(SameBytes(Memory(Extended, 0x10000), Slice(flash, 0x20000, 0x10000)));
    for (int pass = 1; pass <= 5; ++pass) {
        std::vector<uint8_t> statuses;
        const std::vector<uint8_t> read = ReadPass(statuses);
        EXPECT_EQ(statuses, std::vector<uint8_t>(16, 0)) << "pass " << pass;
        EXPECT_TRUE(SameBytes(read, pass == 2 || pass == 4 ? corrupted(pass) : flash)) << "pass " << pass;
    }
    EXPECT_TRUE(SameBytes(Notebook().Flash(), flash)) << "the flash itself is unchanged";
    // Five and not six: the single read from 0x20000 before the loop was not counted.
    EXPECT_EQ(Notebook().Firmware().ReadPasses(), 5);
}

TEST(FlashReadCommand, FailsEveryReadOfTheNamedPass)
{
    InstallTestNotebook({"fail_read_pass = 2"});
    Notebook().Flash() = Pattern(FlashSize, 10);
    // One entry per pass, in order. Each of the 16 reads of pass 2 answers 88h, and pass 3 shows
    // that the fault ends with its pass.
    const std::vector<uint8_t> expected[] = {std::vector<uint8_t>(16, 0), std::vector<uint8_t>(16, 0x88),
                                             std::vector<uint8_t>(16, 0)};
    for (const std::vector<uint8_t>& passStatuses : expected) {
        std::vector<uint8_t> statuses;
        ReadPass(statuses);
        EXPECT_EQ(statuses, passStatuses);
    }
}

}  // namespace
