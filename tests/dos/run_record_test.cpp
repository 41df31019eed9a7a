// QUORIN.COM in DOSBox, with QUORINLOG set in the batch file, writes the run record the host build
// writes on the same notebook, byte for byte: the clock from FWSIM's int 1Ah, the rest from the run.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "notebook_in_dosbox.h"
#include "tests/support/fixtures.h"

namespace {

struct RecordCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;
    std::string arguments;
    std::string keys;        // the key script, "" for none
    std::string hostRecord;  // QUORINLOG on the host; the DOS run uses `dosRecord`, or this when empty
    std::string dosRecord;
    std::string record;  // the record after the date and time; "" when it cannot be written
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class DosRunRecord : public testing::TestWithParam<RecordCase> {};

TEST_P(DosRunRecord, MatchesTheHostBuild)
{
    const RecordCase& c = GetParam();
    SCOPED_TRACE("QUORIN.COM " + c.arguments);
    UpdateMachine machine;
    c.setUp(machine);
    UpdateMachine hostMachine = machine;
    if (!c.keys.empty()) hostMachine.profile.push_back("keys = " + c.keys);
    hostMachine.recordFile = c.hostRecord;
    machine.recordFile = c.dosRecord.empty() ? c.hostRecord : c.dosRecord;
    const UpdateResult host = RunUpdate(hostMachine, ArgumentWords(c.arguments));
    const DosUpdateResult dos = RunUpdateInDosbox(machine, c.keys, c.arguments);

    ASSERT_FALSE(dos.dosbox.timedOut) << dos.simulatorOutput << dos.dosbox.log;
    const std::string expected = c.record.empty() ? "" : "Q3,2026-12-18,07:29:01," + c.record + "\r\n";
    EXPECT_EQ(host.record, expected);
    EXPECT_EQ(dos.record, host.record);
    EXPECT_EQ(dos.dosbox.output, host.run.output);
    if (host.run.exited) EXPECT_EQ(dos.dosbox.exitCode, host.run.exitCode);
    else EXPECT_EQ(dos.dosbox.stoppedOn, "power " + host.run.powerDown);
    EXPECT_TRUE(SameBytes(dos.flashAfter, host.flashAfter)) << "the DOS and host flash differ";
    EXPECT_EQ(dos.log, FirmwareLog(host.run));
}

const RecordCase RecordCases[] = {
    {"Updated", [](UpdateMachine&) {}, "/U", "", "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0"},
    {"UpdatedOnTheMailboxThenPowerCycled", [](UpdateMachine& m) { m.profile = {"mailbox = yes"}; }, "/u /x /c", "",
     "RUN.LOG", "", "0400,128,mailbox,-,-,-,-,-,/U /X /C,68ABC.BIN,0F.10,0F.20,updated,-,1,reset,0"},
    {"RefusedByTheUpgradePath",
     [](UpdateMachine& m) {
         m.profile = {"board_id = 0x0412"};
         m.running.version = "0F.11";
         m.image->version = "0F.14";
     },
     "/U", "", "RUN.LOG", "", "0412,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.11,0F.14,refused,upgrade-path,0,-,1"},
    {"RefusedWithoutThePasswordFile", [](UpdateMachine&) {}, "/U /P PW.BIN", "", "RUN.LOG", "",
     "0400,-,-,-,-,-,-,-,/U /P PW.BIN,-,-,-,refused,password-file-missing,0,-,1"},
    {"FailedTheOriginalRestored",
     [](UpdateMachine& m) {
         m.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
     },
     "/U", "", "RUN.LOG", "", "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,restored,verify-failed,3,-,1"},
    {"FailedTheOriginalNotRestored",
     [](UpdateMachine& m) {
         m.profile = {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"};
     },
     "/U /C", "Enter", "RUN.LOG", "", "0400,128,block,-,-,-,-,-,/U /C,68ABC.BIN,0F.10,0F.20,failed,write-failed,3,-,1"},
    {"MicrocodeUpdated",
     [](UpdateMachine& m) {
         m.image.reset();
         m.running.size = 0x40000;
         m.running.headerOffset = 0x3FFC0;
         m.files = {{"MCU.BIN", MicrocodeFile(0x20000, 3)}};
     },
     "/M", "", "RUN.LOG", "", "0400,256,block,-,-,-,-,-,/M,MCU.BIN,-,-,updated,-,1,-,0"},
    // The full screen: no switches, the keys a person presses; its exit code is 0 either way.
    {"FullScreenUpdated", [](UpdateMachine&) {}, "", SpacedKeys("Enter F10 F10 Enter Enter Esc", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0"},
    {"FullScreenFailedTheOriginalRestored", [](UpdateMachine& m) { m.profile = {"fail_write = 3 0x86"}; }, "",
     SpacedKeys("Enter F10 F10 Enter Esc", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,restored,write-failed,3,-,0"},
    // The rest of the roads FWSIM can take: a person's no, the reasons set where the run decides,
    // attempts only when something was written, a CMOS reset of its own, fields not learned yet.
    {"FullScreenConfirmationDeclined", [](UpdateMachine&) {}, "", SpacedKeys("Enter Esc Esc", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,declined,confirmation-declined,0,-,0"},
    {"FullScreenMenuLeft", [](UpdateMachine&) {}, "", SpacedKeys("Esc", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,,-,-,-,declined,menu-left,0,-,0"},
    {"FullScreenVerifyFailedTheOriginalRestored",
     [](UpdateMachine& m) {
         m.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
     },
     "", SpacedKeys("Enter F10 F10 Enter Esc", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,restored,verify-failed,3,-,0"},
    {"FullScreenNotWholeUnderPowerCycle",
     [](UpdateMachine& m) {
         m.profile = {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"};
     },
     "/C", SpacedKeys("Enter F10 F10 \"x\" Esc F10", 100000), "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,/C,68ABC.BIN,0F.10,0F.20,failed,write-failed,3,-,1"},
    {"PasswordWrongThreeTimes", [](UpdateMachine& m) { m.profile = {"setup_password = abc"}; }, "/U",
     "\"x\" Enter \"y\" Enter \"z\" Enter", "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,/U,-,0F.10,-,refused,password-not-given,0,-,1"},
    {"FirmwareRefusesTheFirstBank", [](UpdateMachine& m) { m.profile = {"fail_write = 0 0x58"}; }, "/U", "", "RUN.LOG",
     "", "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,refused,firmware-refused-older,0,-,1"},
    {"MailboxReplyRefused",
     [](UpdateMachine& m) {
         m.profile = {"mailbox = yes", "mailbox_acceptance = 0x1234"};
     },
     "/U", "", "RUN.LOG", "", "0400,128,mailbox,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,refused,mailbox-refused,0,-,1"},
    {"UpdatedButTheCmosResetRefused", [](UpdateMachine& m) { m.profile = {"cmos_reset = no"}; }, "/U /X", "", "RUN.LOG",
     "", "0400,128,block,-,-,-,-,-,/U /X,68ABC.BIN,0F.10,0F.20,updated,-,1,failed,1"},
    {"CmosResetAlone", [](UpdateMachine& m) { m.image.reset(); }, "/X", "", "RUN.LOG", "",
     "0400,128,block,-,-,-,-,-,/X,-,-,-,none,-,0,reset,0"},
    {"UsageBeforeTheBoardWasRead", [](UpdateMachine&) {}, "/U /Q", "", "RUN.LOG", "",
     "-,-,-,-,-,-,-,-,/U /Q,-,-,-,refused,usage,0,-,1"},
    // No such folder: one console line at the end, the same on both.
    {"Unwritable", [](UpdateMachine&) {}, "/U", "", "NOWHERE/RUN.LOG", "NOWHERE\\RUN.LOG", ""},
};

INSTANTIATE_TEST_SUITE_P(Dosbox, DosRunRecord, testing::ValuesIn(RecordCases), testing::PrintToStringParamName());

}  // namespace
