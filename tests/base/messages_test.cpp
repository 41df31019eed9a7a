// The message catalogue and the console formatter.
#include <gtest/gtest.h>

#include <string>

#include "base/console.h"
#include "base/messages.h"
#include "tests/support/program_state.h"

namespace {

// Pins the message catalogue's texts and the routines that fill in or format them. Sampled texts
// are compared in full, then each number below MessageCount is checked for control characters and
// for writable storage. FillVersionSlot changes what MessageText returns, so the first test, which
// expects the x.xx placeholders, needs those texts unfilled when it runs.
TEST(MessageCatalogue, HoldsExactlyTheNumberedTexts)
{
    const struct {
        uint16_t number;
        const char* text;
    } samples[] = {
        {0, ""},
        {1, "eQuorin BIOS Update Utility"},
        {3, "Quorin %s\n"},
        {6, "       /X        = reset CMOS/ECMOS to factory defaults"},
        {16, "Invalid command"},
        {18, "Enter setup password: "},
        {19, "\rUpdating bank %d"},
        {20, "\rBIOS image was updated from %s (%s)\n"},
        {27, "           0%"},
        {41, "BIOS version x.xx is incompatible with this update"},
        {42, "Please update to BIOS version x.xx first"},
        {50, "    New BIOS version:"},
        {54, "\rThe new Microcode will be used the"},
        {68, "Update  = program the BIOS with a new version"},
        {71, "This version of Quorin is designed for newer machines"},
        {72, "Quorin is not designed to run in protected mode"},
        {73, "Not enough memory"},
        {78, "is currently on your system.  This may lead to certain parts"},
        {86, "If your system is enrolled with Intel Anti-Theft (AT), "},
        {89, "prior BIOS versions cannot be installed onto the system."},
        {90, "\rBuffering bank %d"},
        {91, "Original BIOS restored"},
        {93, "Error: the current BIOS reads differently each time"},
    };
    for (const auto& sample : samples) EXPECT_EQ(std::string(MessageText(sample.number)), sample.text) << sample.number;
    // Text 49 is held only by its length: it must match the 21 characters of text 50, four spaces
    // and the 17 of its label.
    EXPECT_EQ(std::string(MessageText(49)).size(), 21u);
    EXPECT_EQ(std::string(MessageText(50)).size(), 21u);
}

TEST(MessageCatalogue, CarriesControlCharactersOnlyWhereTheyBelong)
{
    for (uint16_t n = 0; n < MessageCount; ++n) {
        const std::string text = MessageText(n);
        const bool startsWithReturn = n == 19 || n == 20 || n == 21 || n == 54 || n == 90;
        EXPECT_EQ(!text.empty() && text[0] == '\r', startsWithReturn) << n;
        const bool endsWithLineFeed = n == 3 || n == 20;
        // The empty check comes first because back() on an empty string is undefined, and text 0
        // is empty.
        EXPECT_EQ(!text.empty() && text.back() == '\n', endsWithLineFeed) << n;
        // Writing i + 1 < size() keeps an empty text from wrapping the unsigned size. For the 10
        // characters of text 3, i runs from 1 to 8, which leaves the line feed to the check above.
        for (size_t i = 1; i + 1 < text.size(); ++i) EXPECT_GE(uint8_t(text[i]), 0x20) << n;
    }
}

TEST(MessageCatalogue, OnlyTheProgressAndUpgradePathTextsAreWritable)
{
    for (uint16_t n = 0; n < MessageCount; ++n) {
        char* writable = WritableMessageText(n);
        if (n == 27 || n == 41 || n == 42) {
            ASSERT_NE(writable, nullptr) << n;
            // On two char pointers EXPECT_EQ compares addresses, so a separate copy with equal
            // characters would fail here.
            EXPECT_EQ(writable, MessageText(n)) << "the writable storage is what the catalogue shows";
        } else {
            EXPECT_EQ(writable, nullptr) << n;
        }
    }
}

TEST(FillVersionSlot, PutsVersionsOfFourOrFiveCharactersAndCanBeRepeated)
{
    const ProgramStateGuard guard;
    FillVersionSlot(MsgIncompatibleVersion, "F.14");
    EXPECT_STREQ(MessageText(MsgIncompatibleVersion), "BIOS version F.14 is incompatible with this update");
    // The placeholder is already gone, so the slot must be found without it, and the fifth
    // character pushes the rest of the sentence one place on.
    FillVersionSlot(MsgIncompatibleVersion, "10.05");
    EXPECT_STREQ(MessageText(MsgIncompatibleVersion), "BIOS version 10.05 is incompatible with this update");
    // Going from five characters to three must pull the tail back and leave nothing of 10.05
    // behind.
    FillVersionSlot(MsgIncompatibleVersion, "F.1");
    EXPECT_STREQ(MessageText(MsgIncompatibleVersion), "BIOS version F.1 is incompatible with this update");
    FillVersionSlot(MsgUpdateFirst, "0F.1A");
    EXPECT_STREQ(MessageText(MsgUpdateFirst), "Please update to BIOS version 0F.1A first");
}

TEST(FormatText, FormatsTheCatalogueConversions)
{
    // Each lambda runs while the table is built and returns a std::string, so the text outlives
    // its local buffer. The width in %02d is a minimum: 7 gives 07, but 100 keeps its three
    // digits. With a 4-byte buffer, abcdef is cut to abc and the terminator.
    const struct {
        std::string expected;
        std::string actual;
    } cases[] = {
        {"Quorin 5.19\n",
         [] {
             char out[32];
             FormatText(out, sizeof out, MessageText(3), "5.19");
             return std::string(out);
         }()},
        {"\rUpdating bank 255",
         [] {
             char out[32];
             FormatText(out, sizeof out, MessageText(19), 255);
             return std::string(out);
         }()},
        {"07|-12|100%",
         [] {
             char out[32];
             FormatText(out, sizeof out, "%02d|%d|%d%%", 7, -12, 100);
             return std::string(out);
         }()},
        {"100",
         [] {
             char out[32];
             FormatText(out, sizeof out, "%02d", 100);
             return std::string(out);
         }()},
        {"abc",
         [] {
             char out[4];
             FormatText(out, sizeof out, "%s", "abcdef");
             return std::string(out);
         }()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

}  // namespace
