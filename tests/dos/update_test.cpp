// QUORIN.COM updates the simulated notebook in DOSBox, and does exactly what the host build does on
// the same machine: the same console bytes, exit code, flash contents and firmware calls.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "notebook_in_dosbox.h"
#include "platform/crc32.h"
#include "tests/support/fixtures.h"

namespace {

// AsHost: neither, as the host build left it (a flash the program says is not whole, a power loss).
enum class FlashEnd { AsImage, AsBefore, WithMicrocode, AsHost };

// One row describes a run made twice, in DOSBox and in the host build. The rows below fill the
// fields by position, so a field added in the middle would shift the values of every row.
struct DosCase {
    const char* name;
    // Changes a default UpdateMachine; what it does not touch keeps the default, such as the image
    // in many rows.
    std::function<void(UpdateMachine&)> setUp;
    // Kept as one DOS command line. The host build gets the same text split into words.
    std::string arguments;
    std::string keys;       // the key script, "" for none
    int exitCode;           // -1: the firmware took the machine down
    // Empty for a run that exits. The row that loses power in the middle of a write uses "lost".
    std::string powerDown;  // then "cycle" or "off"
    std::string shows;      // text the output holds
    FlashEnd flash;
};

// GoogleTest prints a row through this function, and PrintToStringParamName builds the test's name
// from it. Names must therefore be unique and hold just letters, digits and underscores.
void PrintTo(const DosCase& c, std::ostream* out) { *out << c.name; }

// The microcode file every /M case writes: 128 KB, two pieces.
const std::vector<uint8_t> Microcode = MicrocodeFile(0x20000, 3);

// MCU.BIN's two 64 KB pieces go to flash offsets 0x10000 and 0x20000.
std::vector<uint8_t> ExpectedFlash(FlashEnd end, const UpdateResult& host)
{
    // The expected flash is built from the host run's own images, so the host run has to come
    // first. With AsHost this check is the same as the DOS and host comparison that follows it.
    switch (end) {
    case FlashEnd::AsImage: return host.image;
    case FlashEnd::AsBefore: return host.flashBefore;
    case FlashEnd::AsHost: return host.flashAfter;
    case FlashEnd::WithMicrocode: {
        // The microcode replaces 0x20000 bytes from 0x10000, up to 0x2FFFF. Starting from the old
        // flash means that a change anywhere outside that range fails the test.
        std::vector<uint8_t> flash = host.flashBefore;
        std::copy(Microcode.begin(), Microcode.end(), flash.begin() + 0x10000);
        return flash;
    }
    }
    // Not reached for the four values above; it gives the function a return on every path.
    return {};
}

class DosUpdate : public testing::TestWithParam<DosCase> {};

// Each result is checked twice, against the row and against the other build. Equality alone would
// accept the same mistake in both, and the row alone would miss small differences between them.
TEST_P(DosUpdate, MatchesTheHostBuild)
{
    const DosCase& c = GetParam();
    SCOPED_TRACE("QUORIN.COM " + c.arguments);
    UpdateMachine machine;
    c.setUp(machine);
    // The copy is taken after setUp, so both builds start from the same machine.
    UpdateMachine hostMachine = machine;
    // The host simulator reads its keys from the profile, while the DOS run gets them as an
    // argument. The line is therefore added to the host's copy alone.
    if (!c.keys.empty()) hostMachine.profile.push_back("keys = " + c.keys);
    const UpdateResult host = RunUpdate(hostMachine, ArgumentWords(c.arguments));
    const DosUpdateResult dos = RunUpdateInDosbox(machine, c.keys, c.arguments);

    // After a timeout the exit code, output and flash mean nothing, so the test stops here and
    // prints what the simulator and DOSBox said.
    ASSERT_FALSE(dos.dosbox.timedOut) << dos.simulatorOutput << dos.dosbox.log;
    EXPECT_NE(dos.simulatorOutput.find("FWSIM: resident"), std::string::npos) << dos.simulatorOutput;
    if (c.exitCode >= 0) {
        EXPECT_EQ(dos.dosbox.exitCode, c.exitCode);
        // A run that exits must not also have been stopped by a power event.
        EXPECT_EQ(dos.dosbox.stoppedOn, "");
        EXPECT_TRUE(host.run.exited) << host.run.fault;
        EXPECT_EQ(host.run.exitCode, c.exitCode);
    } else {
        // The DOS side reports the whole phrase, such as "power cycle", and the host side just
        // "cycle".
        EXPECT_EQ(dos.dosbox.stoppedOn, "power " + c.powerDown);
        EXPECT_EQ(host.run.powerDown, c.powerDown);
    }
    EXPECT_NE(dos.dosbox.output.find(c.shows), std::string::npos) << dos.dosbox.output;
    // Every console byte counts, with the \r of progress lines and the \a of the alarm.
    EXPECT_EQ(dos.dosbox.output, host.run.output);

    EXPECT_TRUE(SameBytes(dos.flashAfter, ExpectedFlash(c.flash, host)));
    EXPECT_TRUE(SameBytes(dos.flashAfter, host.flashAfter)) << "the DOS and host flash differ";
    // The firmware calls have to be the same and in the same order, so an extra or missing call
    // fails even when the flash ends up right.
    EXPECT_EQ(dos.log, FirmwareLog(host.run));
}

// The key's checksum list with the image's line as cksum prints it; `flip` changes the CRC listed.
std::vector<uint8_t> ChecksumListFor(const UpdateMachine& m, uint32_t flip = 0)
{
    // The image must be set, with its final length, before this is called, as the list describes
    // the machine at this moment.
    const std::vector<uint8_t> image = BuildImage(*m.image);
    const uint32_t size = uint32_t(image.size());
    // cksum includes the length in its CRC, which is why the finishing step takes the size. Any
    // flip other than 0 gives a CRC that cannot match.
    const uint32_t crc = Crc32Finish(Crc32Update(Crc32Start, image.data(), size), size) ^ flip;
    const std::string line = std::to_string(crc) + " " + std::to_string(size) + " " + m.imageName + "\r\n";
    return std::vector<uint8_t>(line.begin(), line.end());
}

// The size and header place are left at the defaults of ImageSpec.
ImageSpec OneMegabyte(const std::string& version, uint32_t seed)
{
    ImageSpec spec;
    spec.version = version;
    spec.seed = seed;
    return spec;
}

// The largest image whose copies fit the work areas: each area then ends where the next begins.
ImageSpec ThreeMegabytes(const std::string& version, uint32_t seed)
{
    ImageSpec spec = OneMegabyte(version, seed);
    // 3 MB, with the header 0x20000 bytes below the end.
    spec.size = 0x300000;
    spec.headerOffset = 0x2E0000;
    return spec;
}

// The success text of a BIOS update, shared by the rows that expect one.
const char* const Updated = "The new BIOS will be used the next time the machine is powered up";

INSTANTIATE_TEST_SUITE_P(
    Dosbox, DosUpdate,
    testing::Values(
        DosCase{"BlockPathOneMegabyte",
                [](UpdateMachine& m) {
                    m.running = OneMegabyte("0F.10", 1);
                    m.image = OneMegabyte("0F.20", 2);
                },
                "/U", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"BlockPathThreeMegabytes",
                [](UpdateMachine& m) {
                    m.running = ThreeMegabytes("0F.10", 1);
                    m.image = ThreeMegabytes("0F.20", 2);
                },
                "/U", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"MailboxPath", [](UpdateMachine& m) { m.profile = {"mailbox = yes"}; }, "/U", "", 0, "", Updated,
                FlashEnd::AsImage},
        DosCase{"VerificationFailsTwiceThenSucceeds",
                [](UpdateMachine& m) {
                    // Two read passes come back wrong, and the attempt after them verifies, so the
                    // update still ends well.
                    m.profile = {"corrupt_read_passes = 3 4", "corrupt_read_offset = 0x14000"};
                },
                "/U", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"ThreeFailuresThenRecovery",
                [](UpdateMachine& m) {
                    // With pass 5 wrong as well, all three attempts fail, and the original BIOS
                    // has to be written back.
                    m.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
                },
                "/U", "", 1, "", "\rRecovering original bank 1\r\nOriginal BIOS restored\r\n", FlashEnd::AsBefore},
        DosCase{"UpgradePathRefused",
                [](UpdateMachine& m) {
                    // On this board 0F.11 may not go straight to 0F.14: the user is told to
                    // install 0F.12 first, and nothing is written.
                    m.profile = {"board_id = 0x0412"};
                    m.running.version = "0F.11";
                    m.image->version = "0F.14";
                },
                "/U", "", 1, "", "Please update to BIOS version 0F.12 first", FlashEnd::AsBefore},
        DosCase{"PasswordFileAccepted",
                [](UpdateMachine& m) {
                    m.profile = {"setup_password = Secret7"};
                    m.files = {{"PW.BIN", PasswordFileWithHeader("Secret7")}};
                },
                "/U /P PW.BIN", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"PasswordFileRefused",
                [](UpdateMachine& m) {
                    // The file's password differs from the machine's in its last character alone.
                    m.profile = {"setup_password = Secret7"};
                    m.files = {{"PW.BIN", PasswordFileWithHeader("Secret8")}};
                },
                "/U /P PW.BIN", "", 1, "", "Error: invalid password in file", FlashEnd::AsBefore},
        DosCase{"PasswordTypedAtThePrompt", [](UpdateMachine& m) { m.profile = {"setup_password = abc"}; }, "/U",
                "\"abc\" Enter", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"OneWayWarningAcceptedWithF10",
                [](UpdateMachine& m) {
                    // The marker is set on the new image and not on the running BIOS, so the
                    // warning comes up and F10 has to accept it.
                    m.image->marker = OneWayMarker{MarkerPlace::At8000, 0x0001};
                },
                "/U", "F10", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"ResetAndPowerCycleAfterTheUpdate", [](UpdateMachine&) {}, "/U /X /C", "", -1, "cycle", Updated,
                FlashEnd::AsImage},
        DosCase{"AlarmUntilAKeyThenPowerCycle",
                [](UpdateMachine& m) {
                    // The same three bad passes as in ThreeFailuresThenRecovery. Here the alarm
                    // sounds after the restore, Enter ends it, and /C then cycles the power, so
                    // there is no exit code.
                    m.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
                },
                "/U /C", "Enter", -1, "cycle", "Original BIOS restored\r\n\a", FlashEnd::AsBefore},
        // The identity texts come back through the caller's DS:SI buffer.
        DosCase{"NamesFromTheFallbackAnswer",
                [](UpdateMachine& m) {
                    m.profile = {"identity_header = no", "identity_second = 68ABC 1.00"};
                },
                "/U", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"MailboxCarriesThePassword",
                [](UpdateMachine& m) {
                    m.profile = {"mailbox = yes", "setup_password = Secret7"};
                    m.files = {{"PW.BIN", PasswordFileWithHeader("Secret7")}};
                },
                "/U /P PW.BIN", "", 0, "", Updated, FlashEnd::AsImage},
        DosCase{"RefusedAsOlderAfterFiveBanks", [](UpdateMachine& m) { m.profile = {"fail_write = 5 0x59 1"}; }, "/U",
                "", 1, "", "\rRecovering original bank 1", FlashEnd::AsBefore},
        DosCase{"KeyWarningDeclinedWithEsc",
                [](UpdateMachine& m) {
                    // Both images carry the same trailer value. Esc at the warning ends the run
                    // with exit code 1 before any write.
                    m.running.trailer = 0x01;
                    m.image->trailer = 0x01;
                },
                "/U", "Esc", 1, "", "Press F10=Continue, ESC=Cancel", FlashEnd::AsBefore},
        DosCase{"PowerOffAfterTheUpdate", [](UpdateMachine&) {}, "/U /!", "", -1, "off", Updated, FlashEnd::AsImage},
        DosCase{"MicrocodeIntoTwoPieces",
                [](UpdateMachine& m) {
                    m.running = OneMegabyte("0F.10", 5);
                    // Without an image the microcode file is the one thing /M can write.
                    m.image.reset();
                    m.files = {{"MCU.BIN", Microcode}};
                },
                "/M", "", 0, "", "The new Microcode will be used the next time the machine is powered up",
                FlashEnd::WithMicrocode},
        // The check runs over the flash's bytes in memory, then over the file's 13 bytes beyond them.
        DosCase{"ImageLongerThanTheFlashAsItsChecksumListSays",
                [](UpdateMachine& m) {
                    m.running = OneMegabyte("0F.10", 1);
                    m.image = OneMegabyte("0F.20", 2);
                    // The length has to be set before ChecksumListFor runs, so that the list gives
                    // 1048576 + 13 = 1048589 bytes. The file is longer than the flash, hence
                    // AsHost as the expected end.
                    m.image->fileLength = 0x100000 + 13;
                    m.files = {{"QUORIN.CRC", ChecksumListFor(m)}};
                },
                "/U", "", 0, "", Updated, FlashEnd::AsHost},
        DosCase{"ImageThatDiffersFromItsChecksumList",
                [](UpdateMachine& m) {
                    // One bit of the listed CRC is changed while the size and name stay right, so
                    // the CRC comparison alone can refuse the image.
                    m.files = {{"QUORIN.CRC", ChecksumListFor(m, 0x00010000)}};
                },
                "/U", "", 1, "", "The file on the disk is damaged.\r\nCopy it to the disk again.\r\n",
                FlashEnd::AsBefore},
        // Rows of the fault matrix: a half-written flash is never the end.
        DosCase{"MailboxBankThatNeverProgramsBringsTheOriginalBack",
                [](UpdateMachine& m) {
                    m.profile = {"mailbox = yes", "fail_write = 20 0x86"};
                },
                "/U", "", 1, "", "Error: failed to update BIOS\r\n\r\n\rBuffering bank 0", FlashEnd::AsBefore},
        DosCase{"SavingReadsThatNeverAgree",
                [](UpdateMachine& m) {
                    // All four passes that save the old BIOS are disturbed. Without a copy that
                    // can be relied on, the program must stop before its first write.
                    m.profile = {"corrupt_read_passes = 1 2 3 4", "corrupt_read_offset = 0x10123"};
                },
                "/U", "", 1, "", "Error: the current BIOS reads differently each time", FlashEnd::AsBefore},
        DosCase{"MicrocodePieceThatNeverTakesRestoresTheArea",
                [](UpdateMachine& m) {
                    // The set-up of MicrocodeIntoTwoPieces with a write that keeps failing. The
                    // old contents of the microcode area have to come back.
                    m.running = OneMegabyte("0F.10", 5);
                    m.image.reset();
                    m.files = {{"MCU.BIN", Microcode}};
                    m.profile = {"fail_write = 32 0x86"};
                },
                "/M", "", 1, "", "Original Microcode restored", FlashEnd::AsBefore},
        // A write that lies is seen by the mailbox's read-back too; the attempt after it goes well.
        DosCase{"MailboxWriteThatLiesOnce",
                [](UpdateMachine& m) {
                    m.profile = {"mailbox = yes", "lie_write = 20 flip 1"};
                },
                "/U", "", 0, "", Updated, FlashEnd::AsImage},
        // A bank that programs once and never again: the original cannot come back whole, and under
        // /C the program returns to DOS instead of switching the machine off.
        DosCase{"RecoveryThatCannotFinishDoesNotPowerOff",
                [](UpdateMachine& m) {
                    // Enter answers the alarm. The row expects exit code 1 and not a power event
                    // although /C is given, because a machine switched off with a broken flash
                    // might not start again.
                    m.profile = {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"};
                },
                "/U /C", "Enter", 1, "",
                "Error: failed to recover original BIOS\r\nDo not power off: run the update again", FlashEnd::AsHost},
        DosCase{"PowerLostMidWrite", [](UpdateMachine& m) { m.profile = {"power_lost_at_bank = 12"}; }, "/U", "", -1,
                "lost", "\rUpdating bank 0", FlashEnd::AsHost}),
    testing::PrintToStringParamName());

}  // namespace
