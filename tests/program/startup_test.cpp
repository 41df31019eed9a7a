// Start-up as a whole: the order of its steps, its refusals, and the clean-up behind them.
#include <gtest/gtest.h>

#include "tests/support/notebook.h"

namespace {

// The steps that say where start-up got to, in the log.
const std::vector<std::string> Milestones = {"hook",   "flat",  "out 92", "out 72", "out 73",
                                             "out 61", "int15", "alloc",  "free",   "exit"};

// One string with a line for each entry: on a mismatch googletest can show which lines differ, so
// a step that moved is easy to find.
std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(StartUp, RunsItsStepsInOrderAndCleansUpAtExit)
{
    // With "/x" the program does little beyond start-up and clean-up, so the log shows almost
    // nothing else. The board and the mailbox are chosen to bring in optional steps: the
    // controller preparation, the third memory block and the mailbox end command.
    const QuorinRun run = RunOn({"board_id = 0x0412", "mailbox = yes"}, {"/x"});
    ASSERT_TRUE(run.exited);
    // The segments follow from the sizes in 16-byte paragraphs: 65536 bytes are 1000h, so the
    // second block starts at 3000h, and 111 bytes round up to 7, so the third starts at 3007h. At
    // exit the blocks go in the order they came, flat mode ends before port 92h gets its earlier
    // value back, and the mailbox end command is the last call before the exit.
    const std::vector<std::string> expected = {
        "hook 23",    // Ctrl+C and Ctrl+Break
        "hook 24",    // critical errors
        "out 92 02",  // A20 open
        "flat on",
        "out 72 F1",  // CMOS upper bank byte F1h cleared
        "out 73 00",
        "int15 E800 ebx=00000000",  // board id, BX loaded with 0
        "out 61 01",                // timer gate on, speaker off
        "alloc 65536 2000",         // TransferBuffer
        "int15 530A ebx=00000001",  // power status
        "int15 E822 ebx=0000000C",  // regions
        "int15 E863 ebx=00000000",  // mailbox presence
        "int15 E822 ebx=0000000B",  // region-2 answer
        "alloc 111 3000",           // FlashCommandBlock
        "alloc 17 3007",            // mailbox header record
        "int15 E822 ebx=0000000A",  // information command, twice
        "int15 E822 ebx=0000000A",
        "int15 E841 ebx=00000001",  // the mode: CMOS reset only
        "free 2000",
        "free 3000",
        "free 3007",
        "flat off",
        "out 92 00",                // A20 as it was before
        "int15 E863 ebx=00000002",  // mailbox end command
        "exit 0",
    };
    std::vector<std::string> milestones;
    for (const std::string& line : LogLines(run, Milestones)) {
        // A search tied to position 0 tests for a prefix. Lines that write another value to port
        // 61h are left out, so the list pins down only the write of 01.
        if (line.rfind("out 61", 0) == 0 && line != "out 61 01") continue;
        milestones.push_back(line);
    }
    EXPECT_EQ(Joined(milestones), Joined(expected));
    EXPECT_EQ(run.after.cmosUpperF1, 0x00);
    EXPECT_EQ(run.after.controllerLocation7F3B & 0x04, 0x04) << "board 0412h needs its controller prepared";
    EXPECT_EQ(run.after.informationCommands, 2);
}

// One refused start: what the user sees, and how far the program got before it gave up. The flags
// and the memory lines are needed because several refusals print the same text.
struct RefusalCase {
    const char* name;
    std::vector<std::string> profile;
    std::vector<std::string> arguments;
    std::string output;
    bool flatModeEntered;  // refusals before flat real mode touch neither it nor the CMOS
    // The command line is checked before the board, so a bad switch leaves this false even on a
    // board that would be refused as well.
    bool boardQueried;
    // A request that fails is logged with segment 0000, and it is then the last one, because the
    // refusal follows at once.
    std::vector<std::string> allocations;  // as logged, in order
    // Only blocks that were granted are freed, in the order they were allocated; a failed request
    // has no line here.
    std::vector<std::string> frees;
    // True in the rows with a mailbox that got as far as finding it, even when no memory was left
    // for its header record.
    bool mailboxEnded;
};

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

std::string Message(const char* text) { return DosText({text}); }

// Shared by boards that are too old, firmware without the board id service, a failed second
// information command and flash sizes that do not fit, so the text alone does not tell which check
// refused.
const char* const NewerMachines = "This version of Quorin is designed for newer machines";
// Each of the three allocations is made to fail in turn. 65535 free bytes are one too few for the
// first; 65536 leave nothing for the second; 65648 are 65536 + 112, which covers the 111 bytes
// rounded up to whole paragraphs and leaves nothing for the third.
const char* const NotEnoughMemory = "Not enough memory";

class StartUpRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(StartUpRefusal, PrintsItsMessageEndsWithCode1AndLeavesNothingBehind)
{
    const RefusalCase& c = GetParam();
    const QuorinRun run = RunOn(c.profile, c.arguments);
    ASSERT_TRUE(run.exited) << run.fault;
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, c.output);
    // Entering and leaving count as one change each, so a single round trip gives 2.
    EXPECT_EQ(run.after.flatModeChanges, c.flatModeEntered ? 2 : 0) << "flat mode entered and left exactly once";
    EXPECT_EQ(run.after.flatMode, 0);
    // The byte holds 5Ah until start-up clears it just after entering flat mode, so it confirms
    // separately how far the run came.
    EXPECT_EQ(run.after.cmosUpperF1, c.flatModeEntered ? 0x00 : 0x5A);
    EXPECT_EQ(LogLines(run, {"int15 E800"}).size(), c.boardQueried ? 1u : 0u);
    EXPECT_EQ(LogLines(run, {"alloc"}), c.allocations);
    EXPECT_EQ(LogLines(run, {"free"}), c.frees);
    // Checks the balance itself, apart from the allocations and frees the row lists.
    EXPECT_EQ(run.after.blocksInUse, 0);
    // The presence query uses the same function with ebx 0; the value 2 singles out the end
    // command.
    EXPECT_EQ(LogLines(run, {"int15 E863 ebx=00000002"}).size(), c.mailboxEnded ? 1u : 0u);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpRefusal,
    testing::Values(
        RefusalCase{"ProtectedMode", {"cpu_mode = protected"}, {"/u"},
                    Message("Quorin is not designed to run in protected mode"), false, false, {}, {}, false},
        RefusalCase{"Virtual8086Mode", {"cpu_mode = v86"}, {},
                    Message("Quorin is not designed to run in protected mode"), false, false, {}, {}, false},
        RefusalCase{"UnknownSwitchAfterAKnownOne", {}, {"/uz"}, UsageText(), true, false, {}, {}, false},
        RefusalCase{"UsageComesBeforeTheBoardCheck", {"board_id = 0x03DB"}, {"/q"}, UsageText(), true, false, {},
                    {}, false},
        RefusalCase{"PasswordSwitchWithoutFileName", {}, {"/u", "/p"}, UsageText(), true, false, {}, {}, false},
        RefusalCase{"PasswordFileNameOfThirteenCharacters", {}, {"/p", "ABCDEFGH.BINX"}, UsageText(), true, false,
                    {}, {}, false},
        RefusalCase{"BoardBelowTheOldestSupported", {"board_id = 0x03DB"}, {"/u"}, Message(NewerMachines), true,
                    true, {}, {}, false},
        RefusalCase{"FirmwareWithoutBoardIdService", {"board_id_service = no"}, {"/u"}, Message(NewerMachines),
                    true, true, {}, {}, false},
        RefusalCase{"NoMemoryForTheTransferBuffer", {"dos_free_memory = 65535"}, {"/u"}, Message(NotEnoughMemory),
                    true, true, {"alloc 65536 0000"}, {}, false},
        RefusalCase{"NoMemoryForTheCommandBlock", {"dos_free_memory = 65536"}, {"/u"}, Message(NotEnoughMemory),
                    true, true, {"alloc 65536 2000", "alloc 111 0000"}, {"free 2000"}, false},
        RefusalCase{"NoMemoryForTheMailboxHeader", {"mailbox = yes", "dos_free_memory = 65648"}, {"/u"},
                    Message(NotEnoughMemory), true, true, {"alloc 65536 2000", "alloc 111 3000", "alloc 17 0000"},
                    {"free 2000", "free 3000"}, true},
        RefusalCase{"SecondInformationCommandFails", {"fail_info_commands = 2"}, {"/u"}, Message(NewerMachines),
                    true, true, {"alloc 65536 2000", "alloc 111 3000"}, {"free 2000", "free 3000"}, false},
        RefusalCase{"FlashSizeZero", {"flash_size = 0"}, {"/u"}, Message(NewerMachines), true, true,
                    {"alloc 65536 2000", "alloc 111 3000"}, {"free 2000", "free 3000"}, false},
        RefusalCase{"FlashSizeNotWholeBanks", {"flash_size = 0x100800"}, {"/u"}, Message(NewerMachines), true,
                    true, {"alloc 65536 2000", "alloc 111 3000"}, {"free 2000", "free 3000"}, false},
        RefusalCase{"FlashLargerThanAWorkArea", {"flash_size = 0x301000", "mailbox = yes"}, {"/u"},
                    Message(NewerMachines), true, true, {"alloc 65536 2000", "alloc 111 3000", "alloc 17 3007"},
                    {"free 2000", "free 3000", "free 3007"}, true}),
    testing::PrintToStringParamName());
// clang-format on

struct PassingCase {
    const char* name;
    std::vector<std::string> profile;
};

void PrintTo(const PassingCase& c, std::ostream* out) { *out << c.name; }

class StartUpPasses : public testing::TestWithParam<PassingCase> {};

// Past start-up the program hands over to the unattended mode: here the CMOS reset alone.
TEST_P(StartUpPasses, ReachesTheHandOver)
{
    // The CMOS reset is the shortest mode to hand over to: it prints nothing on success and ends
    // with code 0, so the output can be compared with an empty string.
    const QuorinRun run = RunOn(GetParam().profile, {"/x"});
    ASSERT_TRUE(run.exited) << run.fault;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, "");
    // This can be the last call only because no row turns the mailbox on; with a mailbox the end
    // command E863 would come after it, as in the first test.
    EXPECT_EQ(LogLines(run, {"int15"}).back(), "int15 E841 ebx=00000001");
    // Both commands are sent even when the first one fails; it is the second whose failure refuses
    // the start.
    EXPECT_EQ(run.after.informationCommands, 2);
    EXPECT_EQ(run.after.blocksInUse, 0);
    EXPECT_EQ(run.after.flatModeChanges, 2);
}

// Three rows stand just inside a limit that StartUpRefusal crosses: board 03DCh against 03DBh, a
// flash of 300000h bytes against 301000h, and a failure of the first information command against
// the second. The other two show what start-up does without: power management, regions and a
// mailbox may be absent, and a controller that never gets ready does not stop it.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpPasses,
    testing::Values(PassingCase{"OldestSupportedBoard", {"board_id = 0x03DC"}},
                    PassingCase{"OnlyTheFirstInformationCommandFails", {"fail_info_commands = 1"}},
                    PassingCase{"FlashAsLargeAsAWorkArea", {"flash_size = 0x300000"}},
                    PassingCase{"NoApmNoRegionsNoMailbox", {"apm = no", "regions = no", "mailbox = no"}},
                    PassingCase{"ControllerThatNeverGetsReady", {"board_id = 0x0419", "board_controller_stuck = yes"}}),
    testing::PrintToStringParamName());

}  // namespace
