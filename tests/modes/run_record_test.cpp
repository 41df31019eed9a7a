// The run record QUORINLOG names: one line for every way a run ends, written last, and nothing at
// all without the variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>

#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"
#include "tests/support/update_scenario.h"
#include "tools/fleet/fleet_summary.h"
#include "tools/fleet/run_record.h"

namespace {

// Runs the update program on a simulated notebook and checks the comma-separated line it leaves in
// the file that recordFile names. A table of outcomes drives two tests: one runs each row twice,
// with and without a record file, and compares everything else the runs did. The other joins the
// expected lines into one file and feeds it to the fleet collector, so program and collector are
// held to the same text. Two further tests cover a file that cannot be written and a file that
// already has content. A change to the line's format has to be made in the table too.
const std::string RecordFile = "RUN.LOG";
// Start of each expected line: a fixed tag, then the date and time of the simulated clock. Setting
// that clock to 1999-01-02 03:04:05 changes the start to "Q3,1999-01-02,03:04:05,", as the append
// test at the end shows.
const std::string Clock = "Q3,2026-12-18,07:29:01,";
const std::string NotWritten = "Cannot write the run record.\r\n";

// One way a run can end. setUp receives a freshly made machine and changes only what the row
// needs, so a row with an empty setUp runs on the default notebook. needsAHand is false unless the
// row ends in true, so a new row for a failure has to say so.
struct RecordCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;
    std::vector<std::string> arguments;
    std::string keys;         // the full screen's key script, "" for none
    std::string record;       // the line after the date and time, without its CR LF
    bool needsAHand = false;  // what quorin-fleet makes of it
};

// GoogleTest finds this through the argument's namespace, and PrintToStringParamName makes the
// printed text the end of the test's name. Row names must therefore be unique and made of letters
// and digits only.
void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

// Builds a new machine for each call, so the two runs of a row cannot influence each other through
// it. An empty recordFile stands for a run without the variable.
UpdateResult RunCase(const RecordCase& c, const std::string& recordFile)
{
    UpdateMachine machine;
    c.setUp(machine);
    // The keys line has to come after setUp: many rows assign the whole profile, and that would
    // throw away a line added earlier.
    if (!c.keys.empty()) machine.profile.push_back("keys = " + SpacedKeys(c.keys, 100));
    machine.recordFile = recordFile;
    return RunUpdate(machine, c.arguments);
}

// The small notebook: board 0400, 128 KB of flash, running 0F.10, image 0F.20 in 68ABC.BIN.
const RecordCase RecordCases[] = {
    {"Updated", [](UpdateMachine&) {}, {"/u"}, "", "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0"},
    {"UpdatedOnTheMailboxPath",
     [](UpdateMachine& m) { m.profile = {"mailbox = yes"}; },
     {"/U"},
     "",
     "0400,128,mailbox,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0"},
    {"UpdatedAfterAFailedVerification",
     [](UpdateMachine& m) {
         // One corrupted pass spoils one attempt, so the record says updated with 2 attempts. The
         // row with passes 3 4 5 spoils all three and ends as restored, verify-failed, 3.
         m.profile = {"corrupt_read_passes = 3", "corrupt_read_offset = 0x14000"};
     },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,updated,-,2,-,0"},
    {"RefusedOnBattery",
     [](UpdateMachine& m) { m.profile = {"ac_line = 0"}; },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,-,-,-,refused,on-battery,0,-,1",
     true},
    {"RefusedByTheUpgradePath",
     [](UpdateMachine& m) {
         // The image is newer than the running version (0F.14 against 0F.11) and still refused.
         // The file has been read by then, so its name and both versions stand in the record,
         // unlike the battery refusal, which has "-" in all three places.
         m.profile = {"board_id = 0x0412"};
         m.running.version = "0F.11";
         m.image->version = "0F.14";
     },
     {"/U"},
     "",
     "0412,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.11,0F.14,refused,upgrade-path,0,-,1"},
    {"RefusedWithoutTheImageFile",
     [](UpdateMachine& m) { m.image.reset(); },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,-,0F.10,-,refused,file-not-found,0,-,1",
     true},
    {"RefusedWithoutThePasswordFile",
     [](UpdateMachine&) {},
     {"/u", "/p", "pw.bin"},
     "",
     "0400,-,-,-,-,-,-,-,/U /P PW.BIN,-,-,-,refused,password-file-missing,0,-,1",
     true},
    {"RefusedBeforeTheBoardWasRead",
     [](UpdateMachine&) {},
     {"/u", "/q"},
     "",
     "-,-,-,-,-,-,-,-,/U /Q,-,-,-,refused,usage,0,-,1",
     true},
    {"RefusedOnAnOlderBoard",
     [](UpdateMachine& m) { m.profile = {"board_id = 0x0300"}; },
     {"/U"},
     "",
     "0300,-,-,-,-,-,-,-,/U,-,-,-,refused,unsupported-board,0,-,1"},
    {"RefusedAsOlderByTheFirmware",
     [](UpdateMachine& m) { m.profile = {"fail_write = 0 0x59"}; },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,refused,firmware-refused-older,0,-,1"},
    {"KeyWarningDeclined",
     [](UpdateMachine& m) {
         // Esc answers the warning that this trailer value brings up. A person's no is recorded as
         // declined, not refused, and needs no hand although the exit code is 1.
         m.running.trailer = 0x01;
         m.image->trailer = 0x01;
     },
     {"/U"},
     "Esc",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,declined,key-warning-declined,0,-,1"},
    {"FailedTheOriginalRestored",
     [](UpdateMachine& m) {
         m.profile = {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
     },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,restored,verify-failed,3,-,1",
     true},
    {"FailedAtABankTheOriginalRestored",
     [](UpdateMachine& m) {
         // On the mailbox path the failed write ends the update after 1 attempt. The block-path
         // rows with a failing write count 3.
         m.profile = {"mailbox = yes", "fail_write = 2 0x20"};
     },
     {"/U"},
     "",
     "0400,128,mailbox,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,restored,write-failed,1,-,1",
     true},
    {"FailedTheOriginalNotRestored",
     [](UpdateMachine& m) {
         // Two write faults together: the update fails, and so does writing the original back.
         // That second failure is what turns the result from restored into failed.
         m.profile = {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"};
     },
     {"/U"},
     "",
     "0400,128,block,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,failed,write-failed,3,-,1",
     true},
    {"PowerCycleRecordsTheCodeItWouldHaveExitedWith",
     [](UpdateMachine&) {},
     {"/U", "/X", "/C"},
     "",
     "0400,128,block,-,-,-,-,-,/U /X /C,68ABC.BIN,0F.10,0F.20,updated,-,1,reset,0"},
    {"CmosReset",
     [](UpdateMachine& m) { m.image.reset(); },
     {"/x"},
     "",
     "0400,128,block,-,-,-,-,-,/X,-,-,-,none,-,0,reset,0"},
    {"CmosResetFailed",
     [](UpdateMachine& m) {
         // With no update asked for, the result stays none with 0 attempts. The failure shows only
         // in the reset field and in the exit code, and these are enough to call for a hand.
         m.image.reset();
         m.profile = {"cmos_reset = no"};
     },
     {"/x"},
     "",
     "0400,128,block,-,-,-,-,-,/X,-,-,-,none,-,0,failed,1",
     true},
    {"MicrocodeUpdated",
     [](UpdateMachine& m) {
         // A flash of 0x40000 bytes is 256 KB, which the second field shows. The header offset
         // moves with the size: 0x3FFC0 is 0x40 bytes below the end. Both version fields stay "-"
         // for a microcode file.
         m.image.reset();
         m.running.size = 0x40000;
         m.running.headerOffset = 0x3FFC0;
         m.files = {{"MCU.BIN", MicrocodeFile(0x20000, 3)}};
     },
     {"/M"},
     "",
     "0400,256,block,-,-,-,-,-,/M,MCU.BIN,-,-,updated,-,1,-,0"},
    {"SwitchesWithACommaAndAControlCharacter",
     [](UpdateMachine& m) { m.image.reset(); },
     {"/x", "a,b\x01z"},
     "",
     "0400,128,block,-,-,-,-,-,/X A?B?Z,-,-,-,none,-,0,reset,0"},
    {"FullScreenUpdated",
     [](UpdateMachine&) {},
     {},
     "Enter F10 F10 Enter Enter Esc",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0"},
    {"FullScreenRefusedOnBattery",
     [](UpdateMachine& m) { m.profile = {"ac_line = 0"}; },
     {},
     "Enter Enter Esc",
     "0400,128,block,-,-,-,-,-,,-,-,-,refused,on-battery,0,-,0",
     true},
    // The failure stands although Update was chosen again and cancelled at the confirmation.
    {"FullScreenFailedThenCancelled",
     [](UpdateMachine& m) {
         // With this cpu_vendor the key script needs one F10 less. FullScreenUpdated presses it
         // twice, the second time for the anti-theft question that FullScreenAntiTheftDeclined
         // answers with Esc.
         m.profile = {"cpu_vendor = AuthenticAMD", "fail_write = 3 0x86"};
     },
     {},
     "Enter F10 Enter Enter Esc Esc",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,restored,write-failed,3,-,0",
     true},
    // The machine as its SMBIOS tables name it; a comma it cannot hold becomes '?'.
    {"NamesTheMachine",
     [](UpdateMachine& m) {
         // The UUID is given in lower case and recorded in upper case. The board serial holds only
         // a filler text, so its field, the last before the switches, becomes "-".
         m.profile = {"smbios = 3",
                      "smbios_table = 0x07F00000",
                      "smbios_manufacturer = Acme, Inc.",
                      "smbios_product = Notebook 14",
                      "smbios_serial = 5CD1234XYZ",
                      "smbios_uuid = 4c4c4544-0042-3510-8047-b3c04f4e3332",
                      "smbios_board_serial = To Be Filled By O.E.M."};
     },
     {"/U"},
     "",
     "0400,128,block,Acme? Inc.,Notebook 14,5CD1234XYZ,4C4C4544-0042-3510-8047-B3C04F4E3332,-,/U,68ABC.BIN,0F.10,0F.20,"
     "updated,-,1,-,0"},
    {"FullScreenLeftWithoutAnUpdate",
     [](UpdateMachine&) {},
     {},
     "Esc",
     "0400,128,block,-,-,-,-,-,,-,-,-,declined,menu-left,0,-,0"},
    // A person's no, wherever it is said.
    {"FullScreenConfirmationDeclined",
     [](UpdateMachine& m) { m.profile = {"cpu_vendor = AuthenticAMD"}; },
     {},
     "Enter Esc Esc",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,declined,confirmation-declined,0,-,0"},
    {"FullScreenAntiTheftDeclined",
     [](UpdateMachine&) {},
     {},
     "Enter F10 Esc Esc",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,declined,anti-theft-declined,0,-,0"},
    {"FullScreenPasswordCancelled",
     [](UpdateMachine& m) { m.profile = {"setup_password = abc"}; },
     {},
     "Enter Esc Esc",
     "0400,128,block,-,-,-,-,-,,-,-,-,refused,password-not-given,0,-,0",
     true},
    {"PasswordWrongThreeTimes",
     [](UpdateMachine& m) { m.profile = {"setup_password = abc"}; },
     {"/U"},
     "\"x\" Enter \"y\" Enter \"z\" Enter",
     "0400,128,block,-,-,-,-,-,/U,-,0F.10,-,refused,password-not-given,0,-,1",
     true},
    // The same fault, the same reason on both roads.
    {"FullScreenFailedTheOriginalRestored",
     [](UpdateMachine& m) {
         // Compared with FailedTheOriginalRestored, only the switches field and the exit code
         // differ: 1 under /U, 0 when the full screen is left with the original back in place.
         m.profile = {"cpu_vendor = AuthenticAMD", "corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"};
     },
     {},
     "Enter F10 Enter Esc",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,restored,verify-failed,3,-,0",
     true},
    // Nothing was programmed: no attempt counts.
    {"MailboxReplyRefused",
     [](UpdateMachine& m) {
         m.profile = {"mailbox = yes", "mailbox_acceptance = 0x1234"};
     },
     {"/U"},
     "",
     "0400,128,mailbox,-,-,-,-,-,/U,68ABC.BIN,0F.10,0F.20,refused,mailbox-refused,0,-,1",
     true},
    // The update went well; the CMOS reset asked with it did not.
    {"UpdatedButTheCmosResetRefused",
     [](UpdateMachine& m) { m.profile = {"cmos_reset = no"}; },
     {"/U", "/X"},
     "",
     "0400,128,block,-,-,-,-,-,/U /X,68ABC.BIN,0F.10,0F.20,updated,-,1,failed,1",
     true},
    // A bank that programs once and never again: leaving returns to DOS with 1.
    {"FullScreenNotWhole",
     [](UpdateMachine& m) {
         // Leaving takes Esc and then F10 here, where the rows with the original restored leave on
         // Esc alone.
         m.profile = {"cpu_vendor = AuthenticAMD", "fail_write = 5 0x86 0 1", "fail_write = 20 0x86"};
     },
     {},
     "Enter F10 \"x\" Esc F10",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,failed,write-failed,3,-,1",
     true},
    // The second try writes back what the first left: still not whole, however well it reads back.
    {"FullScreenNotWholeThenWrittenBackAgain",
     [](UpdateMachine& m) {
         // The failing write alone ends as restored in FullScreenFailedThenCancelled; the
         // corrupted reads added here make it failed. The attempts of both tries add up, 3 + 3 =
         // 6, and the reason stays write-failed.
         m.profile = {"cpu_vendor = AuthenticAMD", "fail_write = 3 0x86", "corrupt_read_passes = 3 4 5",
                      "corrupt_read_offset = 0x10000"};
     },
     {},
     "Enter F10 \"x\" Enter F10 \"x\" Esc F10",
     "0400,128,block,-,-,-,-,-,,68ABC.BIN,0F.10,0F.20,failed,write-failed,6,-,1",
     true},
};

// Shares its name with the collector's global record type, which it hides inside this namespace.
// The test below therefore has to write ::RunRecord when it means the record.
class RunRecord : public testing::TestWithParam<RecordCase> {};

// Takes the run without a record as the measure for the run with one, so a row needs no expected
// output or flash content of its own.
TEST_P(RunRecord, OneLineAtTheEndAndOtherwiseTheSameRun)
{
    const RecordCase& c = GetParam();
    const UpdateResult without = RunCase(c, "");
    const UpdateResult with = RunCase(c, RecordFile);

    // The whole file content is compared, CR LF included, so a second line or stray text fails as
    // well.
    EXPECT_EQ(with.record, Clock + c.record + "\r\n");
    // The collector reads the line back field for field, as the program wrote it.
    ASSERT_GE(with.record.size(), 2u);
    // The size check before this keeps the subtraction from wrapping round on an empty record. The
    // reader is given the line without its CR LF.
    const std::string line = with.record.substr(0, with.record.size() - 2);
    ::RunRecord read;
    // An empty string means that the reader had nothing to object to; otherwise the text it
    // returns shows up in the failure.
    EXPECT_EQ(ReadRunRecord(line, read), "");
    // Writing the parsed record out again catches a field that was read without complaint but
    // dropped, changed or put in the wrong place.
    EXPECT_EQ(FormatRunRecord(read), line);
    EXPECT_EQ(with.run.output, without.run.output);
    EXPECT_EQ(with.run.exited, without.run.exited);
    EXPECT_EQ(with.run.exitCode, without.run.exitCode);
    EXPECT_EQ(with.run.powerDown, without.run.powerDown);
    EXPECT_TRUE(SameBytes(with.flashAfter, without.flashAfter));
    // Both spellings are asked for, so a clock call logged in either form would be found.
    EXPECT_EQ(LogLines(without.run, {"int1A", "int 1A"}), std::vector<std::string>{}) << "no clock read without it";
    // The record's two clock reads are the only calls the variable adds.
    EXPECT_EQ(LogLines(with.run, {"int1A", "int 1A"}), (std::vector<std::string>{"int1A 04", "int1A 02"}));
    std::vector<std::string> calls = LogLines(with.run, {"int", "flash", "exit", "power", "wait"});
    // The "int" filter picks up the clock reads too, and only the run with a record has them. They
    // are taken out here, leaving the remaining calls in their order.
    calls.erase(
        std::remove_if(calls.begin(), calls.end(), [](const std::string& line) { return line.rfind("int1A", 0) == 0; }),
        calls.end());
    // Compares order as well as content: a call moved to another place fails even if the same
    // calls were made.
    EXPECT_EQ(calls, LogLines(without.run, {"int", "flash", "exit", "power", "wait"}));
}

INSTANTIATE_TEST_SUITE_P(Outcomes, RunRecord, testing::ValuesIn(RecordCases), testing::PrintToStringParamName());

// The collector over every record of the table: each one counted, and the right ones listed as
// needing a hand.
TEST(RunRecordCollector, CountsEveryRoadAndListsTheRightMachines)
{
    // Built from the expected lines, not from runs, so a failure here points at the collector or
    // the table and not at the update.
    std::string file;
    std::vector<uint32_t> expected;
    uint32_t line = 0;
    for (const RecordCase& c : RecordCases) {
        file += Clock + c.record + "\r\n";
        ++line;
        if (c.needsAHand) expected.push_back(line);
    }
    FleetCollector collector;
    std::vector<std::string> problems;
    collector.AddFile("RUN.LOG", file, problems);
    const FleetSummary summary = collector.Finish();
    EXPECT_EQ(problems, std::vector<std::string>{});
    EXPECT_EQ(summary.records, line);
    std::vector<uint32_t> listed;
    for (const HandNeeded& hand : summary.hands) listed.push_back(hand.line);
    // The order of the collector's list is not part of this test. The expected numbers are
    // ascending already, so sorting one side is enough.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, expected);
}

// A record file name that cannot be written to, each for a different reason.
struct UnwritableCase {
    const char* name;
    std::string recordFile;
};

void PrintTo(const UnwritableCase& c, std::ostream* out) { *out << c.name; }

class UnwritableRecord : public testing::TestWithParam<UnwritableCase> {};

// A missing folder, a full disk, a name longer than DOS allows: one line after everything else.
TEST_P(UnwritableRecord, CostsOneConsoleLineAndNothingElse)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{"/U"}, {"/U", "/X", "/C"}}) {
        UpdateMachine machine;
        // A flash left not whole; under /C the alarm sounds until a key.
        machine.profile = {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86", "keys = Enter"};
        // The same machine serves both runs and only recordFile changes in between, so a
        // difference in the result comes from the record.
        const UpdateResult without = RunUpdate(machine, arguments);
        machine.recordFile = GetParam().recordFile;
        const UpdateResult with = RunUpdate(machine, arguments);
        // Holds for both switch sets: with the flash not whole the program returns to DOS even
        // under /C, instead of cycling the power.
        ASSERT_TRUE(with.run.exited) << with.run.fault;
        EXPECT_EQ(with.run.exitCode, without.run.exitCode);
        // An exact match: the message comes once, after all other output, and the exit code above
        // is not touched by it.
        EXPECT_EQ(with.run.output, without.run.output + NotWritten);
        EXPECT_TRUE(SameBytes(with.flashAfter, without.flashAfter));
    }
    // A healthy machine this time. The update succeeds and /C really cycles the power, so the
    // message has to be out before that.
    UpdateMachine machine;
    machine.recordFile = GetParam().recordFile;
    const UpdateResult powerCycle = RunUpdate(machine, {"/U", "/C"});
    EXPECT_EQ(powerCycle.run.powerDown, "cycle");
    const std::string& output = powerCycle.run.output;
    // With shorter output the subtraction below would wrap and substr would throw; this ends the
    // test with a clear failure instead.
    ASSERT_GE(output.size(), NotWritten.size());
    EXPECT_EQ(output.substr(output.size() - NotWritten.size()), NotWritten);
}

// /dev/full is the Linux device that can be opened but fails each write for lack of space, so it
// reaches the write error and not the open error.
INSTANTIATE_TEST_SUITE_P(Names, UnwritableRecord,
                         testing::Values(UnwritableCase{"MissingFolder", "NOWHERE/RUN.LOG"},
                                         UnwritableCase{"FullDisk", "/dev/full"},
                                         UnwritableCase{"NameTooLong", std::string(80, 'A')}),
                         testing::PrintToStringParamName());

// Starts from a file with a line in it and runs twice. The old line must survive, and the new ones
// must follow in the order of the runs.
TEST(RunRecordFile, EachRunAppendsItsLine)
{
    ScratchDirectory folder;
    const std::string path = folder.Path() + "/RUN.LOG";
    WriteFile(folder.Path(), "RUN.LOG", std::vector<uint8_t>{'o', 'l', 'd', '\r', '\n'});
    UpdateMachine machine;
    machine.image.reset();
    machine.recordFile = path;
    RunUpdate(machine, {"/X"});
    // A different clock makes the two new lines distinguishable; otherwise they would be identical
    // and their order could not be checked.
    machine.profile = {"clock = 1999-01-02 03:04:05"};
    RunUpdate(machine, {"/X"});
    const std::vector<uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "old\r\n" + Clock + "0400,128,block,-,-,-,-,-,/X,-,-,-,none,-,0,reset,0\r\n" +
                  "Q3,1999-01-02,03:04:05,0400,128,block,-,-,-,-,-,/X,-,-,-,none,-,0,reset,0\r\n");
}

}  // namespace
