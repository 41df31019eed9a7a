// The generated test files: the properties other tests build on.
#include "tests/support/fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "engine/password_key.h"
#include "tests/support/notebook.h"

namespace {

// Tests the generators that build input for other tests: BIOS images made from an ImageSpec,
// password files, microcode files and the file helpers. The image tests change a few fields of a
// default ImageSpec, build the image and read it back with U16, U32, Text or OffsetsOf at offsets
// worked out by hand. They cover layout, stray markers, repeatable output and the refusal of specs
// that do not fit.
uint16_t U16(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Low byte first; at() throws on an offset past the end instead of reading beyond the vector.
    return uint16_t(bytes.at(offset) | bytes.at(offset + 1) << 8);
}

uint32_t U32(const std::vector<uint8_t>& bytes, size_t offset)
{
    return U16(bytes, offset) | uint32_t(U16(bytes, offset + 2)) << 16;
}

std::string Text(const std::vector<uint8_t>& bytes, size_t offset, size_t length)
{
    return std::string(bytes.begin() + offset, bytes.begin() + offset + length);
}

std::vector<size_t> OffsetsOf(const std::vector<uint8_t>& bytes, const std::string& text)
{
    std::vector<size_t> offsets;
    // Moving on by one byte after a match also finds overlapping ones: 5A 5A 5A holds the pair at
    // offsets 0 and 1.
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), text.begin(), text.end())) != bytes.end(); ++at)
        offsets.push_back(size_t(at - bytes.begin()));
    return offsets;
}

TEST(BuildImage, HeaderHoldsTheGivenFieldsAtItsOffset)
{
    struct Case {
        uint32_t size;
        uint32_t headerOffset;
        std::string tag, family, version;
        std::string expectedFields;  // bytes 0..13 of the header
    };
    // Tag at 0, version at 4, family at 9, short values filled up with zeros. The length 14 is
    // passed because a string built from the literal alone would stop at its first zero byte.
    const Case cases[] = {
        {0x100000, 0xE0000, "$SIG", "68ABC", "0F.20", std::string("$SIG0F.2068ABC", 14)},
        {0x20000, 0x1FFE0, "$SIG", "68AB", "10.05", std::string("$SIG10.0568AB\0", 14)},
        {0x300000, 0x2F0000, "$SIg", "", "F.2", std::string("$SIgF.2\0\0\0\0\0\0\0", 14)},
    };
    for (const Case& c : cases) {
        ImageSpec spec;
        spec.size = c.size;
        spec.headerOffset = c.headerOffset;
        spec.tag = c.tag;
        spec.family = c.family;
        spec.version = c.version;
        const std::vector<uint8_t> image = BuildImage(spec);
        ASSERT_EQ(image.size(), c.size);
        EXPECT_EQ(Text(image, c.headerOffset, 14), c.expectedFields);
        // The header is 32 bytes long, 14 of fields and 18 of zeros; in the second case it fills
        // the last 32 bytes of the image.
        EXPECT_EQ(Text(image, c.headerOffset + 14, 18), std::string(18, '\0'));
    }
}

TEST(BuildImage, MarkerSitsWhereAskedAndNowhereElse)
{
    struct Case {
        MarkerPlace place;
        uint32_t region1Start;
        std::optional<uint32_t> at0;  // the four bytes as a u32; none: no marker there
        std::optional<uint32_t> at8000;
    };
    const Case cases[] = {
        {MarkerPlace::AtStart, 0x10000, 0x00015A5A, std::nullopt},
        {MarkerPlace::At8000, 0x10000, std::nullopt, 0x00015A5A},
        {MarkerPlace::At8000, 0, std::nullopt, 0x00015A5A},  // over the first probe word
        {MarkerPlace::None, 0x10000, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.place));
        ImageSpec spec;
        // The marker is the word 5A5Ah followed by this value, low byte first, so 1 reads back as
        // 0x00015A5A.
        spec.marker = {c.place, 0x0001};
        // The probe words lie at region1Start + 0x8000, so a start of 0 puts the first one where
        // the At8000 marker goes, and the marker must win.
        spec.region1Start = c.region1Start;
        const std::vector<uint8_t> image = BuildImage(spec);
        const struct {
            size_t offset;
            std::optional<uint32_t> expected;
        } places[] = {{0, c.at0}, {0x8000, c.at8000}};
        for (const auto& place : places) {
            if (place.expected) EXPECT_EQ(U32(image, place.offset), *place.expected) << place.offset;
            else EXPECT_NE(U16(image, place.offset), 0x5A5A) << place.offset;
        }
    }
}

TEST(BuildImage, ProbeWordsAndTrailer)
{
    ImageSpec spec;
    spec.size = 0x200000;
    spec.region1Start = 0x10000;
    spec.probeWords = {0x00000001, 0x12345678, 0xFFFFFFFF, 0x80000000};
    spec.trailer = 0x03;
    const std::vector<uint8_t> image = BuildImage(spec);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(U32(image, 0x18000 + 4 * i), spec.probeWords[i]) << i;
    EXPECT_EQ(image[0x200000 - 11], 0x03);

    // The defaults: 1 MB, region 1 at 0, probe words all ones, trailer 0.
    const std::vector<uint8_t> plain = BuildImage(ImageSpec());
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(U32(plain, 0x8000 + 4 * i), 0xFFFFFFFFu) << i;
    EXPECT_EQ(plain[0x100000 - 11], 0x00);
}

TEST(BuildImage, NoMarkerOrTagArisesByChance)
{
    // Random bytes would hold "$S" and 5A5Ah about sixteen times a megabyte.
    for (uint32_t seed = 1; seed <= 24; ++seed) {
        ImageSpec spec;
        spec.size = seed % 2 == 0 ? 0x20000 : 0x100000;
        spec.headerOffset = spec.size - 0x1000;
        spec.seed = seed;
        spec.logo = {seed % 3 == 0 ? 0u : 0x4000u, 0x10000};
        const std::vector<uint8_t> image = BuildImage(spec);
        // The header's own tag is the one hit allowed. No marker was asked for, so the pair 5A 5A
        // may not occur at all.
        EXPECT_EQ(OffsetsOf(image, "$S"), std::vector<size_t>{spec.headerOffset}) << seed;
        EXPECT_EQ(OffsetsOf(image, "\x5A\x5A"), std::vector<size_t>{}) << seed;
    }
}

TEST(BuildImage, ImagesOfAnotherSeedOrVersionDifferInEveryBank)
{
    ImageSpec base;
    // The logo fills the last 16 of the 256 banks, so its units have to vary with seed and version
    // too.
    base.logo = {0xF0000, 0x10000};
    ImageSpec otherSeed = base;
    otherSeed.seed = 2;
    ImageSpec otherVersion = base;
    otherVersion.version = "0F.21";
    const std::vector<uint8_t> first = BuildImage(base);
    EXPECT_TRUE(SameBytes(BuildImage(base), first)) << "the same spec builds the same bytes";
    for (const ImageSpec& other : {otherSeed, otherVersion}) {
        const std::vector<uint8_t> second = BuildImage(other);
        // Compared bank by bank, since one differing byte anywhere would already make the whole
        // images unequal.
        for (size_t bank = 0; bank < first.size() / 4096; ++bank) {
            const std::vector<uint8_t> a(first.begin() + bank * 4096, first.begin() + (bank + 1) * 4096);
            const std::vector<uint8_t> b(second.begin() + bank * 4096, second.begin() + (bank + 1) * 4096);
            EXPECT_FALSE(SameBytes(a, b)) << "bank " << bank;
        }
    }
}

TEST(BuildImage, LogoAreaIsMadeOfLogoUnits)
{
    ImageSpec spec;
    spec.logo = {0xF0000, 0x10000};
    const std::vector<uint8_t> image = BuildImage(spec);
    for (size_t offset = 0xF0000; offset < 0x100000; offset += 8) ASSERT_EQ(Text(image, offset, 4), "LOGO") << offset;
    EXPECT_NE(Text(image, 0xEFFF8, 4), "LOGO");
}

TEST(BuildImage, FileLengthShortensOrLengthensTheImage)
{
    const std::vector<uint8_t> whole = BuildImage(ImageSpec());
    for (uint32_t length : {0u, 0xFFFFFu, 0x100000u, 0x110000u}) {
        ImageSpec spec;
        spec.fileLength = length;
        const std::vector<uint8_t> file = BuildImage(spec);
        ASSERT_EQ(file.size(), length);
        // Only the shared part is compared: a length of 0x110000 has 0x10000 further bytes, whose
        // content is left open here.
        const size_t common = std::min<size_t>(length, whole.size());
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + common, whole.begin())) << length;
    }
}

// Several cases miss by one byte on the default 1 MB: a 32-byte header at 0x100000 - 31, 16 bytes
// of probe words from 0xFFFF1 and a logo of 0x8001 bytes at 0xF8000 would each end at 0x100001.
TEST(BuildImage, RefusesSpecsThatDoNotFit)
{
    struct Case {
        const char* what;
        // Lambdas without captures convert to this plain function pointer; each one breaks a
        // single rule in an otherwise default spec.
        void (*change)(ImageSpec&);
    };
    // clang-format off
    const Case cases[] = {
        {"zero size", [](ImageSpec& s) { s.size = 0; }},
        {"size not a multiple of 4096", [](ImageSpec& s) { s.size = 0x20800; }},
        {"header past the end", [](ImageSpec& s) { s.headerOffset = 0x100000 - 31; }},
        {"probe words past the end", [](ImageSpec& s) { s.region1Start = 0x100000 - 0x8000 - 15; }},
        {"logo past the end", [](ImageSpec& s) { s.logo = {0xF8000, 0x8001}; }},
        {"tag of three characters", [](ImageSpec& s) { s.tag = "$SI"; }},
        {"family of six characters", [](ImageSpec& s) { s.family = "68ABCD"; }},
        {"version of six characters", [](ImageSpec& s) { s.version = "0F.200"; }},
    };
    // clang-format on
    for (const Case& c : cases) {
        ImageSpec spec;
        c.change(spec);
        EXPECT_THROW(BuildImage(spec), std::invalid_argument) << c.what;
    }
}

TEST(PasswordFixtures, RawFilesCarryWhatTheWriterRefuses)
{
    // Twelve characters are more than the ten key bytes in use, so the last two are scrambled with
    // key bytes 0 and 1 again.
    const std::vector<uint8_t> characters = {'a', 0xC1, 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 0xFF};
    const std::vector<uint8_t> withHeader = RawPasswordFileWithHeader("_qxpswd_", 40, characters);
    ASSERT_EQ(withHeader.size(), 41 + characters.size());
    EXPECT_EQ(Text(withHeader, 0, 8), "_qxpswd_");
    // Byte 8 is stored as given: 40, although 12 characters follow.
    EXPECT_EQ(withHeader[8], 40);
    for (size_t i = 9; i < 41; ++i) EXPECT_EQ(withHeader[i], 0) << i;
    const std::vector<uint8_t> withoutHeader = RawPasswordFileWithoutHeader(characters);
    ASSERT_EQ(withoutHeader.size(), characters.size());
    for (size_t i = 0; i < characters.size(); ++i) {
        // XOR undoes itself, so applying the key byte again to a stored byte gives the character
        // back.
        EXPECT_EQ(withHeader[41 + i] ^ PasswordScrambleKey[i % 10], characters[i]) << i;
        EXPECT_EQ(withoutHeader[i] ^ PasswordScrambleKey[i % 10], characters[i]) << i;
    }
    EXPECT_EQ(RawPasswordFileWithoutHeader(std::vector<uint8_t>(70, 'x')).size(), 70u);
    // The strict writers throw instead, here on 33 characters and on a byte above 7Fh.
    EXPECT_THROW(PasswordFileWithHeader(std::string(33, 'x')), std::invalid_argument);
    EXPECT_THROW(PasswordFileWithoutHeader("\x80"), std::invalid_argument);
}

TEST(MicrocodeFixture, PiecesAndSeedsAreTellableApart)
{
    const std::vector<uint8_t> file = MicrocodeFile(0x20000, 7);
    ASSERT_EQ(file.size(), 0x20000u);
    EXPECT_EQ(Text(file, 0, 3), "MCU");
    // The two 64 KB pieces must differ, so that swapped or repeated pieces show up in a
    // comparison.
    const std::vector<uint8_t> piece0(file.begin(), file.begin() + 0x10000);
    const std::vector<uint8_t> piece1(file.begin() + 0x10000, file.end());
    EXPECT_FALSE(SameBytes(piece0, piece1));
    EXPECT_FALSE(SameBytes(file, MicrocodeFile(0x20000, 8)));
    EXPECT_EQ(MicrocodeFile(0x20001, 7).size(), 0x20001u);
}

TEST(FileHelpers, WriteThenReadGivesTheSameBytes)
{
    const std::vector<uint8_t> bytes = MicrocodeFile(5000, 1);
    const ScratchDirectory scratch;
    const std::string path = WriteFile(scratch.Path(), "fixtures_test_file.bin", bytes);
    EXPECT_TRUE(SameBytes(ReadFile(path), bytes));
    EXPECT_THROW(ReadFile(path + ".missing"), std::runtime_error);
    std::remove(path.c_str());
}

TEST(FileHelpers, FirstDifferenceNamesTheOffset)
{
    struct Case {
        std::vector<uint8_t> a, b;
        std::optional<size_t> expected;
    };
    // When one list is the start of the other, the difference lies at the shorter length: {1, 2}
    // against {1, 2, 3} gives 2.
    const Case cases[] = {
        {{}, {}, std::nullopt},    {{1, 2, 3}, {1, 2, 3}, std::nullopt},
        {{1, 2, 3}, {1, 9, 3}, 1}, {{1, 2}, {1, 2, 3}, 2},
        {{1, 2, 3}, {1, 2}, 2},    {{}, {0}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(FirstDifference(c.a, c.b), c.expected);
    const testing::AssertionResult result = SameBytes({1, 2, 3, 4}, {1, 2, 0x33, 4});
    EXPECT_FALSE(result);
    EXPECT_NE(std::string(result.message()).find("offset 0x2"), std::string::npos) << result.message();
}

}  // namespace
