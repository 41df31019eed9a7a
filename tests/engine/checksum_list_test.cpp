// The key's checksum list (QUORIN.CRC) against the staged image: a match lets /U go on as without a
// list; anything else refuses before the flash begin call and leaves the flash as it was.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/crc32.h"
#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"

namespace {

const std::string Reading = "Reading file...\r\n";
const std::string Damaged = "The file on the disk is damaged.\r\nCopy it to the disk again.\r\n";
const std::string Programmed = BankLines("Updating bank", 32) + SuccessText("68ABC.BIN", "F.20");

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

uint32_t Cksum(const std::vector<uint8_t>& bytes)
{
    return Crc32Finish(Crc32Update(Crc32Start, bytes.data(), uint32_t(bytes.size())), uint32_t(bytes.size()));
}

// cksum's line for `bytes` under `name`, without its line end.
std::string Line(const std::vector<uint8_t>& bytes, const std::string& name)
{
    return std::to_string(Cksum(bytes)) + " " + std::to_string(bytes.size()) + " " + name;
}

struct ListCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;  // may change the image
    std::function<std::string(const std::vector<uint8_t>& image)> list;
    bool passes;
};

void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class ChecksumList : public testing::TestWithParam<ListCase> {};

TEST_P(ChecksumList, LetsOnlyTheListedImageThrough)
{
    const ListCase& c = GetParam();
    UpdateMachine machine;
    c.setUp(machine);
    machine.files.push_back({"QUORIN.CRC", Bytes(c.list(BuildImage(*machine.image)))});
    const UpdateResult result = RunUpdate(machine, {"/u"});

    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, Reading + (c.passes ? Programmed : Damaged));
    EXPECT_EQ(result.run.exitCode, c.passes ? 0 : 1);
    if (c.passes) return;
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    EXPECT_TRUE(LogLines(result.run, {"int15 E822 ebx=00000008"}).empty()) << "no flash begin call";
}

void Nothing(UpdateMachine&) {}

// The image file 5 bytes longer than the flash: the program stages the flash's size and the check
// reads the rest, so the list's figure for the whole file is the one that must match.
void LongerFile(UpdateMachine& m) { m.image->fileLength = 0x20000 + 5; }

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Lists, ChecksumList,
    testing::Values(
        ListCase{"TheImagesLine", Nothing,
                 [](const std::vector<uint8_t>& image) { return Line(image, "68ABC.BIN") + "\r\n"; }, true},
        ListCase{"AmongOtherFilesInOtherCaseWithoutALineEnd", Nothing,
                 [](const std::vector<uint8_t>& image) {
                     return "4294967295 0 EMPTY.BIN\r\n" + Line(Bytes("x"), "68ABC.BINX") + "\n" +
                            Line(image, "68abc.bin");
                 },
                 true},
        ListCase{"AfterALineTooLongForAnyEntry", Nothing,
                 [](const std::vector<uint8_t>& image) {
                     return std::string(300, '7') + " 1 68ABC.BIN\r\n" + Line(image, "68ABC.BIN") + "\r\n";
                 },
                 true},
        ListCase{"AFileLongerThanTheFlash", LongerFile,
                 [](const std::vector<uint8_t>& image) { return Line(image, "68ABC.BIN") + "\r\n"; }, true},
        ListCase{"NoLineForTheImage", Nothing,
                 [](const std::vector<uint8_t>&) { return Line(Bytes("quorin"), "QUORIN.COM") + "\r\n"; }, false},
        ListCase{"AnotherImagesLine", Nothing,
                 [](const std::vector<uint8_t>&) { return Line(BuildImage(SmallImage("0F.20", 3)), "68ABC.BIN") + "\r\n"; },
                 false},
        // The list was made from the good copy; the one read differs in one bit.
        ListCase{"OneBitApart", Nothing,
                 [](std::vector<uint8_t> image) {
                     image[0x9000] ^= 0x80;
                     return Line(image, "68ABC.BIN") + "\r\n";
                 },
                 false},
        ListCase{"ASizeOneByteShort", Nothing,
                 [](const std::vector<uint8_t>& image) {
                     return std::to_string(Cksum(image)) + " " + std::to_string(image.size() - 1) + " 68ABC.BIN\r\n";
                 },
                 false},
        ListCase{"ACrcBeyond32Bits", Nothing,
                 [](const std::vector<uint8_t>& image) {
                     return std::to_string(Cksum(image) + 0x100000000ull) + " " + std::to_string(image.size()) +
                            " 68ABC.BIN\r\n";
                 },
                 false},
        ListCase{"TheFlashPartOfALongerFile", LongerFile,
                 [](const std::vector<uint8_t>& image) {
                     return Line(std::vector<uint8_t>(image.begin(), image.begin() + 0x20000), "68ABC.BIN") + "\r\n";
                 },
                 false},
        ListCase{"AnEmptyList", Nothing, [](const std::vector<uint8_t>&) { return std::string(); }, false}),
    testing::PrintToStringParamName());
// clang-format on

// MCU.BIN for /M is held to its line the same way, before its area is saved or written.
TEST(ChecksumList, RefusesADamagedMicrocodeFile)
{
    UpdateMachine machine;
    machine.running = ImageSpec{};  // 1 MB: room for the microcode area
    machine.image.reset();
    const std::vector<uint8_t> microcode(0x20000, 0x4D);
    std::vector<uint8_t> damaged = microcode;
    damaged[0x1FFFF] = 0x4E;
    machine.files = {{"MCU.BIN", damaged}, {"QUORIN.CRC", Bytes(Line(microcode, "MCU.BIN") + "\r\n")}};
    const UpdateResult result = RunUpdate(machine, {"/m"});
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    EXPECT_EQ(result.run.output, Damaged);
    EXPECT_EQ(result.run.exitCode, 1);
    EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
}

}  // namespace
