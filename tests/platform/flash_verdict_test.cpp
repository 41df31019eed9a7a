// The verdict on a flash after a stopped run: which of the BIOS before, the new image or neither,
// from the bytes alone.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/host/flash_verdict.h"

namespace {

// Builds 64 KB flash contents out of two synthetic BIOS images and checks which of them JudgeFlash
// finds there, then the sentence DescribeFlash makes of a verdict. Filled gives the bases Before
// and Image, Mixed lays a piece of one over the other, and each VerdictCase turns such a mix into
// one test. The cases map out two tolerances: the logo region may keep its old bytes in a new
// image, and the old BIOS may carry four bytes of the image at one of two places.
const size_t FlashBytes = 0x10000;
const ProfileRegion Logo = {0xC000, 0x2000};

// Byte i is i * 7 + seed, cut to 8 bits, so fills with seeds 1 and 2 differ at every offset:
// offsets 0 and 0x8000 hold 1 in one and 2 in the other. A piece taken over by Mixed therefore
// changes each byte it covers.
std::vector<uint8_t> Filled(uint8_t seed)
{
    std::vector<uint8_t> bytes(FlashBytes);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

const std::vector<uint8_t> Before = Filled(1);
const std::vector<uint8_t> Image = Filled(2);

// `flash` with [from, from + size) taken from `source`.
std::vector<uint8_t> Mixed(std::vector<uint8_t> flash, const std::vector<uint8_t>& source, size_t from, size_t size)
{
    // The vector came in by value, so Before and Image stay as they are. The range must lie inside
    // both vectors, since copy_n checks no bounds.
    std::copy_n(source.begin() + long(from), size, flash.begin() + long(from));
    return flash;
}

struct VerdictCase {
    const char* name;
    // A function, so that the contents are built in the test body and not while the table is set
    // up.
    std::function<std::vector<uint8_t>()> flash;
    FlashHolds holds;
};

// PrintToStringParamName makes the test's name from this, so case names must be unique in the
// table and hold only letters, digits and underscores.
void PrintTo(const VerdictCase& c, std::ostream* out) { *out << c.name; }

class FlashVerdict : public testing::TestWithParam<VerdictCase> {};

TEST_P(FlashVerdict, JudgesFromTheBytes)
{
    const VerdictCase& c = GetParam();
    const FlashJudgement judgement = JudgeFlash(c.flash(), Before, {{"68ABC.BIN", Image}}, Logo);
    EXPECT_EQ(judgement.holds, c.holds);
    // The verdict names an image only when it is NewImage; with the other two the name must be
    // empty.
    EXPECT_EQ(judgement.image, c.holds == FlashHolds::NewImage ? "68ABC.BIN" : "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Flashes, FlashVerdict,
    testing::Values(
        VerdictCase{"Untouched", [] { return Before; }, FlashHolds::Before},
        VerdictCase{"TheImage", [] { return Image; }, FlashHolds::NewImage},
        VerdictCase{"TheImageWithTheLogoKept", [] { return Mixed(Image, Before, Logo.start, Logo.size); },
                    FlashHolds::NewImage},
        // A recovery writes the image's one-way marker back with the original.
        VerdictCase{"BeforeWithTheMarkerAtTheStart", [] { return Mixed(Before, Image, 0, 4); }, FlashHolds::Before},
        VerdictCase{"BeforeWithTheMarkerAt8000", [] { return Mixed(Before, Image, 0x8000, 4); }, FlashHolds::Before},
        VerdictCase{"BeforeWithFiveBytesOfTheImage", [] { return Mixed(Before, Image, 0x8000, 5); }, FlashHolds::Neither},
        VerdictCase{"BeforeWithBothMarkerPlaces",
                    [] { return Mixed(Mixed(Before, Image, 0, 4), Image, 0x8000, 4); }, FlashHolds::Neither},
        VerdictCase{"FirstBanksNewTheRestOld", [] { return Mixed(Before, Image, 0, 0x5000); }, FlashHolds::Neither},
        VerdictCase{"TheImageButOneBankOld", [] { return Mixed(Image, Before, 0x3000, 0x1000); }, FlashHolds::Neither},
        VerdictCase{"TheImageWithAByteFlipped",
                    [] {
                        std::vector<uint8_t> flash = Image;
                        // Offset 0x4321 lies outside the logo, 0xC000 to 0xDFFF, and outside both
                        // marker places, so a single bit is enough for Neither.
                        flash[0x4321] ^= 0x10;
                        return flash;
                    },
                    FlashHolds::Neither},
        VerdictCase{"Erased", [] { return std::vector<uint8_t>(FlashBytes, 0xFF); }, FlashHolds::Neither}),
    testing::PrintToStringParamName());
// clang-format on

TEST(FlashVerdict, OnlyAnImageOfTheFlashsSizeAndTheOneItHoldsIsNamed)
{
    // Both wrong candidates stand before the right one: the first is too short to compare with 64
    // KB, the second has the size but another pattern. Stopping at the first candidate, or at the
    // first of the right size, would fail.
    const std::vector<ImageCandidate> images = {
        {"SHORT.BIN", std::vector<uint8_t>(16, 0)}, {"OTHER.BIN", Filled(3)}, {"68ABC.BIN", Image}};
    const FlashJudgement judgement = JudgeFlash(Image, Before, images, Logo);
    EXPECT_EQ(judgement.holds, FlashHolds::NewImage);
    EXPECT_EQ(judgement.image, "68ABC.BIN");
    EXPECT_EQ(JudgeFlash(Image, Before, {}, Logo).holds, FlashHolds::Neither) << "no image read: not the new one";
}

TEST(FlashVerdict, SaysWhatAPersonMustDo)
{
    EXPECT_EQ(DescribeFlash({FlashHolds::NewImage, "68ABC.BIN"}, "FLASH.BIN"),
              "FLASH.BIN holds the new BIOS, 68ABC.BIN");
    EXPECT_EQ(DescribeFlash({FlashHolds::Before, ""}, "FLASH.BIN"), "FLASH.BIN holds the BIOS it held before the run");
    EXPECT_EQ(DescribeFlash({FlashHolds::Neither, ""}, "FLASH.BIN"),
              "FLASH.BIN holds neither the new BIOS nor the one before: do not power off the notebook");
}

}  // namespace
