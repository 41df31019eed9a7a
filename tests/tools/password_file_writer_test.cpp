// Password files as Quorin's reader takes them apart: tag, count, scrambled 7-bit characters.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/password_key.h"
#include "tools/password_file/password_file_writer.h"

namespace {

// The reader: at most 73 bytes; "_QXPSWD_" means count at 8 and characters at 41, otherwise every
// byte is a character; each is the stored byte XOR key[i mod 10] with bit 7 cleared.
std::string ReadBack(const std::vector<uint8_t>& file)
{
    // With a header, 73 bytes leave room for 32 characters after the first 41. A count of 33 would
    // need index 73, where read.at throws, so a file that is too long fails the test instead of
    // passing.
    const std::vector<uint8_t> read(file.begin(), file.begin() + std::min<size_t>(file.size(), 73));
    const std::string tag = "_QXPSWD_";
    // The size check must come first: std::equal reads eight bytes from the file, and a password
    // without a header may be shorter.
    const bool header = read.size() >= 8 && std::equal(tag.begin(), tag.end(), read.begin());
    const size_t start = header ? 41 : 0;
    const size_t count = header ? read[8] : read.size();
    std::string text;
    for (size_t i = 0; i < count; ++i) text += char((read.at(start + i) ^ PasswordScrambleKey[i % 10]) & 0x7F);
    return text;
}

// The password that, scrambled, would spell the header tag.
std::string TagLookalike()
{
    const std::string tag = "_QXPSWD_";
    std::string text;
    // XOR undoes itself, so scrambling this text with the same key gives back the tag. Eight
    // characters stay within the ten key bytes, so the index needs no wrap.
    for (size_t i = 0; i < tag.size(); ++i) text += char(tag[i] ^ PasswordScrambleKey[i]);
    return text + "x";
}

bool AllSevenBit(const std::string& text)
{
    // Where char is signed, 80h is -128 and would pass the comparison without the cast.
    return std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) <= 0x7F; });
}

const PasswordFileForm BothForms[] = {PasswordFileForm::WithHeader, PasswordFileForm::WithoutHeader};

// Round trip through BuildPasswordFile and ReadBack. The shortest case is an empty password: 41
// bytes with count 0 in one form, no bytes at all in the other.
TEST(PasswordFileWriter, EveryFormReadsBackAsWritten)
{
    struct Case {
        PasswordFileForm form;
        std::string password;
    };
    const std::string printable =
        " !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~";
    const Case cases[] = {
        {PasswordFileForm::WithHeader, ""},
        {PasswordFileForm::WithHeader, "a"},
        {PasswordFileForm::WithHeader, "Secret12"},
        {PasswordFileForm::WithHeader, "0123456789A"},
        {PasswordFileForm::WithHeader, std::string("\x01\x7F\x1B", 3) + "tab\tend"},
        {PasswordFileForm::WithHeader, printable.substr(0, 32)},
        {PasswordFileForm::WithHeader, printable.substr(32, 32)},
        {PasswordFileForm::WithoutHeader, ""},
        {PasswordFileForm::WithoutHeader, "a"},
        {PasswordFileForm::WithoutHeader, "Secret12"},
        {PasswordFileForm::WithoutHeader, std::string("\x01\x7F\x1B", 3) + "tab\tend"},
        {PasswordFileForm::WithoutHeader, printable.substr(0, 66)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const PasswordFileBytes file = BuildPasswordFile(c.password, c.form);
        ASSERT_EQ(file.refusal, PasswordFileRefusal::None);
        EXPECT_EQ(ReadBack(file.bytes), c.password);
        if (c.form == PasswordFileForm::WithoutHeader) {
            // Without a header the file's length is the only count, so one stray byte would become
            // a character of the password.
            EXPECT_EQ(file.bytes.size(), c.password.size());
            continue;
        }
        // An assertion that ends the test, because the checks below index bytes 8 to 40.
        ASSERT_EQ(file.bytes.size(), 41 + c.password.size());
        EXPECT_EQ(file.bytes[8], c.password.size()) << "the count byte";
        // ReadBack skips these bytes, so the round trip alone would not notice them being nonzero.
        for (size_t i = 9; i < 41; ++i) EXPECT_EQ(file.bytes[i], 0) << "unread byte " << i;
    }
}

TEST(PasswordFileWriter, EleventhCharacterUsesKeyByteZeroAgain)
{
    // With one repeated character, stored bytes differ only through the key, so index 10 must
    // equal index 0 and index 11 index 1.
    const std::string password(12, 'Q');
    for (PasswordFileForm form : BothForms) {
        const std::vector<uint8_t> bytes = BuildPasswordFile(password, form).bytes;
        const size_t start = form == PasswordFileForm::WithHeader ? 41 : 0;
        ASSERT_EQ(bytes.size(), start + 12);
        // Compares the stored byte with all eight bits; ReadBack clears bit 7 and would hide a
        // difference there.
        for (size_t i = 0; i < 12; ++i) EXPECT_EQ(bytes[start + i], uint8_t('Q' ^ PasswordScrambleKey[i % 10])) << i;
        EXPECT_EQ(bytes[start + 10], bytes[start + 0]);
        EXPECT_EQ(bytes[start + 11], bytes[start + 1]);
    }
}

TEST(PasswordFileWriter, RefusesWhatCannotReadBackUnchanged)
{
    struct Case {
        PasswordFileForm form;
        std::string password;
        PasswordFileRefusal refusal;
    };
    const std::string lookalike = TagLookalike();
    // Lengths 33 and 67 are one past the longest passwords the round trip accepts, 32 and 66. A
    // character of 80h would read back as 00h, since the reader drops bit 7.
    const Case cases[] = {
        {PasswordFileForm::WithHeader, std::string(33, 'x'), PasswordFileRefusal::TooLong},
        {PasswordFileForm::WithoutHeader, std::string(67, 'x'), PasswordFileRefusal::TooLong},
        {PasswordFileForm::WithHeader, "pass\x80", PasswordFileRefusal::NotSevenBit},
        {PasswordFileForm::WithoutHeader,
         "\xFF"
         "abc",
         PasswordFileRefusal::NotSevenBit},
        {PasswordFileForm::WithoutHeader, "caf\xC3\xA9", PasswordFileRefusal::NotSevenBit},
        // A key byte above 7Fh makes the lookalike itself unstorable.
        {PasswordFileForm::WithoutHeader, lookalike,
         AllSevenBit(lookalike) ? PasswordFileRefusal::LooksLikeHeader : PasswordFileRefusal::NotSevenBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password);
        const PasswordFileBytes file = BuildPasswordFile(c.password, c.form);
        EXPECT_EQ(file.refusal, c.refusal);
        // A refusal carries no bytes, so no part of a refused password is handed back.
        EXPECT_TRUE(file.bytes.empty());
    }
}

}  // namespace
