// FWSIM.COM itself: what it refuses at load, the flash file it creates, and the calls it leaves to
// the BIOS that answered before it.
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "dosbox_run.h"
#include "notebook_in_dosbox.h"
#include "tests/support/fixtures.h"

namespace {

// These tests run FWSIM.COM in DOSBox and compare its messages, its exit code and the files it
// leaves on C: with exact expectations. Most make it the program of the job, so its own output and
// errorlevel come back in the result. Where another program is to meet the resident copy, `before`
// loads it first and sends its message to FWSIM.TXT, which keeps that out of the compared output.
// No state passes between runs, so each job must bring its own MACHINE.TXT.
std::string SimulatorBytes()
{
    const std::vector<uint8_t> bytes = ReadFile(QUORIN_FWSIM_COM_PATH);
    return std::string(bytes.begin(), bytes.end());
}

// `profile` becomes MACHINE.TXT, `files` lie beside it, and `config` goes behind the harness's
// DOSBox settings. `output` is the whole text expected, line end included.
struct LoadCase {
    const char* name;
    std::string profile;
    std::vector<DosFile> files;
    std::vector<std::string> config;
    std::string output;
    int exitCode;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in LoadCase's namespace.
// PrintToStringParamName makes the test's name from it, so a case name must be unique and hold
// only letters, digits and underscores.
void PrintTo(const LoadCase& c, std::ostream* out) { *out << c.name; }

class SimulatorLoad : public testing::TestWithParam<LoadCase> {};

TEST_P(SimulatorLoad, SaysWhatItDid)
{
    const LoadCase& c = GetParam();
    DosboxJob job;
    job.program = QUORIN_FWSIM_COM_PATH;
    job.arguments = "MACHINE.TXT";
    job.files = c.files;
    job.files.push_back({"MACHINE.TXT", c.profile});
    job.config = c.config;
    const DosboxResult result = RunInDosbox(job);
    // Checked first because a run killed at the time-out may have left its output file incomplete;
    // DOSBox's own log is then the better clue.
    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// 131072 is 0x20000, the profile's flash_size, and 35651584 is 0x02200000. The refused mailbox
// address below, 0x02210000, is 0x10000 bytes past that start and so falls inside the flash.
const std::string Resident128K = "FWSIM: resident; flash 131072 bytes at 35651584, 0 scripted keys, log FWSIM.LOG\r\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dosbox, SimulatorLoad,
    testing::Values(
        LoadCase{"Resident", "flash_size = 0x20000\r\nflash_file = FLASH.BIN\r\n",
                 {{"FLASH.BIN", std::string(0x20000, '\x11')}}, {}, Resident128K, 0},
        LoadCase{"UnknownKey", "flash_size = 0x20000\r\nflash_sise = 0x20000\r\n", {}, {},
                 "FWSIM: MACHINE.TXT line 2: unknown key\r\n", 1},
        LoadCase{"FlashFileOfAnotherSize", "flash_size = 0x20000\r\nflash_file = FLASH.BIN\r\n",
                 {{"FLASH.BIN", std::string(0x10000, '\x11')}}, {}, "FWSIM: FLASH.BIN: its size is not flash_size\r\n",
                 1},
        LoadCase{"MailboxInsideTheStores", "flash_size = 0x20000\r\nmailbox = yes\r\nmailbox_address = 0x02210000\r\n", {},
                 {}, "FWSIM: the mailbox address lies in the simulator's flash stores\r\n", 1},
        LoadCase{"TooLittleMemory", "flash_size = 0x20000\r\n", {}, {"[dosbox]", "memsize=16"},
                 "FWSIM: too little memory for the flash stores (memsize=63)\r\n", 1},
        LoadCase{"NoFrameBufferForTheHeader", "flash_size = 0x20000\r\n", {}, {"[dosbox]", "machine=vgaonly"},
                 "FWSIM: no memory below 4 GB for the running header (machine=svga_s3)\r\n", 1}),
    testing::PrintToStringParamName());
// clang-format on

TEST(Simulator, CreatesAMissingFlashFileErased)
{
    DosboxJob job;
    job.program = QUORIN_FWSIM_COM_PATH;
    job.arguments = "MACHINE.TXT";
    job.files = {{"MACHINE.TXT", "flash_size = 0x20000\r\nflash_file = NEW.BIN\r\n"}};
    const DosboxResult result = RunInDosbox(job);
    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.output, Resident128K);
    // An assertion rather than an expectation, since at() on the next line would throw if the file
    // were absent.
    ASSERT_EQ(result.drive.count("NEW.BIN"), 1u);
    // Erased flash reads as ones, so the new file must be 131072 bytes of 0xFF.
    EXPECT_EQ(result.drive.at("NEW.BIN"), std::string(0x20000, '\xFF'));
}

// A key script reads as a profile's keys lines do: '#' outside quotes starts a comment, inside them it
// is a key; a refused token is named with its file and line.
TEST(Simulator, ReadsAKeyScriptAsAProfileReadsItsKeys)
{
    struct Case {
        std::string keys;
        std::string output;
        int exitCode;
    };
    // In the first script the quoted text gives five keys, '#' among them, and Enter the sixth;
    // the two comments add none. The second has the letter O in place of the zero of F10, on its
    // third line, behind a token that is valid. The third is refused with the quote and all that
    // follows it on the line.
    const Case cases[] = {
        {"# typed at the password prompt\r\n\"ab#cd\" Enter  # five characters and Enter\r\n", "6 scripted keys", 0},
        {"F10\r\n\"ab#cd\" Enter\r\nEsc F1O Esc\r\n", "FWSIM: KEYS.TXT line 3: unknown key name: F1O\r\n", 1},
        {"\"ab\r\n", "FWSIM: KEYS.TXT line 1: quoted text without its closing quote: \"ab\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        DosboxJob job;
        job.program = QUORIN_FWSIM_COM_PATH;
        job.arguments = "MACHINE.TXT KEYS.TXT";
        job.files = {{"MACHINE.TXT", "flash_size = 0x20000\r\n"}, {"KEYS.TXT", c.keys}};
        const DosboxResult result = RunInDosbox(job);
        ASSERT_FALSE(result.timedOut) << result.log;
        // A search, not a comparison: "6 scripted keys" is just a part of the line printed on
        // success.
        EXPECT_NE(result.output.find(c.output), std::string::npos) << result.output;
        EXPECT_EQ(result.exitCode, c.exitCode);
    }
}

TEST(Simulator, ShowsItsUsage)
{
    DosboxJob job;
    job.program = QUORIN_FWSIM_COM_PATH;
    job.arguments = "/?";
    const DosboxResult result = RunInDosbox(job);
    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.exitCode, 0);
    // rfind from position 0 can match only at the start, so this asks whether the output begins
    // with the text. The next check has the line break in its text, so /T must open a line of its
    // own.
    EXPECT_EQ(result.output.rfind("FWSIM PROFILE [KEYS]  ", 0), 0u) << result.output;
    EXPECT_NE(result.output.find("\r\nFWSIM /T  "), std::string::npos) << result.output;
}

// FWSIM /T asks the resident copy how many cycles its handlers took; PROBE.COM makes one call it serves.
TEST(Simulator, TellsTheCyclesItsHandlersTook)
{
    // regex_match must cover the whole output, so further text fails the case, and the leading
    // [1-9] refuses a count of zero. The "no counter" case adds no cputype and runs on the
    // processor the harness's settings give.
    const struct {
        const char* name;
        bool resident;
        std::vector<std::string> config;
        std::string output;  // a pattern
        int exitCode;
    } cases[] = {
        {"timed", true, {"[cpu]", "cputype=pentium_slow"}, "FWSIM: [1-9][0-9]* cycles in the handlers\r\n", 0},
        {"no counter", true, {}, "FWSIM: the processor has no time-stamp counter to time the handlers with\r\n", 1},
        {"none resident", false, {"[cpu]", "cputype=pentium_slow"}, "FWSIM: no resident FWSIM answers int 15h\r\n", 1},
    };
    const std::vector<uint8_t> probe = ReadFile(PROBE_COM_PATH);
    for (const auto& c : cases) {
        DosboxJob job;
        job.program = QUORIN_FWSIM_COM_PATH;
        job.arguments = "/T";
        job.config = c.config;
        job.files = {{"PROBE.COM", std::string(probe.begin(), probe.end())},
                     {"MACHINE.TXT", "flash_size = 0x20000\r\n"}};
        // The order counts: the simulator must be resident before PROBE.COM makes its call, and
        // the call must be made before /T, the job's main program, asks for the cycles. Without
        // the resident copy the probe still runs, but the BIOS answers it.
        if (c.resident) job.before = {"FWSIM.COM MACHINE.TXT > FWSIM.TXT"};
        job.before.push_back("PROBE.COM bios 0 > PROBE.TXT");
        const DosboxResult result = RunInDosbox(job);
        ASSERT_FALSE(result.timedOut) << c.name << result.log;
        EXPECT_TRUE(std::regex_match(result.output, std::regex(c.output))) << c.name << ": " << result.output;
        EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    }
}

// PROBE.COM asks DOSBox's BIOS a few questions, alone and with the simulator resident in front:
// only the board identifier, which the simulator serves, may differ.
TEST(Simulator, PassesOnWhatItDoesNotServe)
{
    DosboxJob job;
    job.program = PROBE_COM_PATH;
    job.arguments = "bios 0";
    // This run must come before the job is given its files and `before` command; the same job is
    // then used again with the simulator in front.
    const DosboxResult alone = RunInDosbox(job);
    job.files = {{"FWSIM.COM", SimulatorBytes()}, {"MACHINE.TXT", "flash_size = 0x20000\r\nboard_id = 0x0412\r\n"}};
    job.before = {"FWSIM.COM MACHINE.TXT > FWSIM.TXT"};
    const DosboxResult withSimulator = RunInDosbox(job);
    ASSERT_FALSE(alone.timedOut || withSimulator.timedOut);

    // BX is the board_id of the profile above, 0x0412.
    const std::string boardLine = "INT15 E800 AX=0000 BX=0412 CX=0000 DX=0000 CF=0\r\n";
    std::string expected = alone.output;
    const size_t board = expected.find("INT15 E800");
    ASSERT_NE(board, std::string::npos) << alone.output;
    // The line is replaced together with its "\r\n", hence the + 2, because boardLine brings its
    // own. All other lines stay as the BIOS alone answered them.
    expected.replace(board, expected.find("\r\n", board) + 2 - board, boardLine);
    EXPECT_EQ(withSimulator.output, expected);
    // AH=86h is int 15h's answer for a function it does not have. This shows that the board line
    // with the simulator resident cannot have come from the BIOS.
    EXPECT_NE(alone.output.find("INT15 E800 AX=8600"), std::string::npos) << "DOSBox's BIOS has no E800h";
    EXPECT_NE(alone.output.find("INT15 8800"), std::string::npos);
}

// A warning waits for a key the script does not hold: the simulator stops the machine with the
// model's reason, and the harness ends DOSBox on it.
TEST(Simulator, StopsTheMachineOnAFault)
{
    UpdateMachine machine;
    machine.image->marker = OneWayMarker{MarkerPlace::At8000, 0x0001};
    // The empty key script makes the first wait for a key the fault.
    const DosUpdateResult result = RunUpdateInDosbox(machine, "", "/U");
    ASSERT_FALSE(result.dosbox.timedOut) << result.dosbox.log;
    EXPECT_EQ(result.dosbox.stoppedOn, "fault: ");
    // Guards the index size() - 2 below, which would wrap round on a shorter log.
    ASSERT_GE(result.log.size(), 2u);
    EXPECT_EQ(result.log[result.log.size() - 2], "int16 10 -> none");
    EXPECT_EQ(result.log.back(), "fault: the program waits for a key and the key script has none left");
    // The flash must still equal the image built from the running BIOS: the stop left nothing half
    // written.
    EXPECT_TRUE(SameBytes(result.flashAfter, BuildImage(machine.running)));
}

}  // namespace
