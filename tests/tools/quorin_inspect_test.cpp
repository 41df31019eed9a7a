// quorin-inspect, run as a user runs it, against the program itself: on each machine the dry run's
// verdict must be what /U then does, in the program's own words.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"
#include "tests/tools/tool_run.h"

namespace {

// Describes a simulated notebook once and gives it to two programs: the inspect tool, through
// files and a command line, and the updater itself, through RunUpdate. Inspect lays the profile,
// flash and image in a folder and runs the tool there. DryRun compares that verdict with the
// updater's exit code, message and flash; the later tests look at the rows the tool prints, the
// files it leaves and what it refuses. The enum's values are the tool's exit codes; 2 is absent
// because RefusesWhatItCannotInspect expects it for inputs the tool cannot take.
enum Outcome { Updates = 0, Refuses = 1, Warns = 3 };

// The name ends up in the gtest test name, so it must be unique among the cases and hold only
// letters and digits. setUp receives a default machine and changes just what the case is about.
struct InspectCase {
    const char* name;
    std::function<void(UpdateMachine&)> setUp;
    Outcome outcome;
    std::string verdict;  // the dry run's last line
    std::string says;     // what the program prints on the same machine (refusals and warnings)
};

// gtest finds this by argument-dependent lookup, so it must stay in the namespace of InspectCase.
// PrintToStringParamName builds the test names from it; without it the names would come from a
// dump of the struct.
void PrintTo(const InspectCase& c, std::ostream* out) { *out << c.name; }

// Gives the last line that has text, without its line end. For "a\nb\n\n" the last character that
// is no newline is at 2, the newline before it at 1, so the result is the one character from 2:
// "b".
std::string LastLine(const std::string& text)
{
    const size_t end = text.find_last_not_of('\n');
    // Empty text, or text of newlines alone, has no last line.
    if (end == std::string::npos) return "";
    // The search runs backwards from the last character kept. When it finds nothing the text is a
    // single line, and the copy below starts at 0.
    const size_t start = text.rfind('\n', end);
    return text.substr(start == std::string::npos ? 0 : start + 1,
                       end - (start == std::string::npos ? 0 : start + 1) + 1);
}

// Ends every line with a newline, the last one too, so the text can be written out as a profile
// file as it stands.
std::string ProfileText(const UpdateMachine& machine)
{
    std::string text;
    for (const std::string& line : ScenarioProfile(machine)) text += line + "\n";
    return text;
}

// The machine's files in the test's folder, as a user keeps them.
struct InspectRun {
    ToolRun run;
    // Ends in a path separator: the tests append file names to it directly.
    std::string folder;
};

// `shell`: NAME=VALUE settings of the shell that runs the tool.
InspectRun Inspect(const UpdateMachine& machine, const std::vector<std::string>& more = {},
                   const std::vector<std::string>& shell = {})
{
    // A fresh folder for each call keeps files of an earlier run out, which matters to the test
    // that compares the folder's whole list of names.
    const std::string folder = FreshTestFolder();
    const std::string text = ProfileText(machine);
    const std::string profile = WriteFile(folder, "notebook.profile", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string flash = WriteFile(folder, "running.bin", BuildImage(machine.running));
    std::vector<std::string> arguments = {"--machine=" + profile, "--flash=" + flash};
    // Each of the machine's files becomes a --password option holding the path it was written to.
    for (const auto& [name, bytes] : machine.files) arguments.push_back("--password=" + WriteFile(folder, name, bytes));
    arguments.insert(arguments.end(), more.begin(), more.end());
    // The image is the tool's one argument that is no option and goes last. A machine without an
    // image leaves it out, as --expected-name needs. The blank in the file name checks that a path
    // with a blank in it works.
    if (machine.image) arguments.push_back(WriteFile(folder, "new image.bin", BuildImage(*machine.image)));
    // With no shell settings the tool is started directly and has the environment RunTool gives
    // it.
    if (shell.empty()) return {RunTool(QUORIN_INSPECT_TOOL, arguments), folder};
    // env takes its leading NAME=VALUE words as settings and the first other word as the command,
    // so the settings must come before the tool's path and the tool's own arguments after it.
    std::vector<std::string> command = shell;
    command.push_back(QUORIN_INSPECT_TOOL);
    command.insert(command.end(), arguments.begin(), arguments.end());
    return {RunTool("/usr/bin/env", command), folder};
}

// The updater's command line for the same machine: /U, and /P with the first file's name when
// there is one. It is the bare name, not the path Inspect passes to the tool, and further files
// are not named.
std::vector<std::string> ProgramArguments(const UpdateMachine& machine)
{
    std::vector<std::string> arguments = {"/U"};
    if (!machine.files.empty()) arguments.insert(arguments.end(), {"/P", machine.files[0].first});
    return arguments;
}

// One test for each InspectCase listed in the instantiation below.
class DryRun : public testing::TestWithParam<InspectCase> {};

TEST_P(DryRun, SaysWhatTheProgramThenDoes)
{
    const InspectCase& c = GetParam();
    UpdateMachine machine;
    // The change is made once, before both runs, so the tool and the updater judge the same
    // machine.
    c.setUp(machine);
    const InspectRun inspect = Inspect(machine);
    EXPECT_EQ(inspect.run.exitCode, c.outcome) << inspect.run.output;
    // The whole last line is compared, not a piece of it, so a verdict with extra or missing words
    // fails.
    EXPECT_EQ(LastLine(inspect.run.output), c.verdict) << inspect.run.output;

    // Warnings are answered with Esc: the program stops there, as the dry run says it would ask.
    UpdateMachine program = machine;
    // The key goes into a copy for the updater alone; the tool has already run on the machine
    // without it. Refusals and updates get no key added here.
    if (c.outcome == Warns) program.profile.push_back("keys = Esc");
    const UpdateResult result = RunUpdate(program, ProgramArguments(machine));
    // Stops the test here, since an exit code and a flash after a fault would say nothing about
    // the verdict.
    ASSERT_TRUE(result.run.exited) << result.run.fault;
    // The updater ends with 1 both when it refuses and when Esc stops it at a warning. Just the
    // tool tells the two apart, with 1 and 3.
    EXPECT_EQ(result.run.exitCode, c.outcome == Updates ? 0 : 1) << result.run.output;
    // An update must leave exactly the image in the flash; a refusal or a stopped warning must
    // leave every byte as it was.
    if (c.outcome == Updates) EXPECT_TRUE(SameBytes(result.flashAfter, result.image));
    else EXPECT_TRUE(SameBytes(result.flashAfter, result.flashBefore));
    // The updater breaks long messages with CR LF where the dry run's single line has " / ", so
    // the two texts are kept apart in each case.
    EXPECT_NE(result.run.output.find(c.says), std::string::npos) << result.run.output;
}

const std::string Upgrade = "would update: 68ABC.BIN, F.10 to F.20";

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Tools, DryRun,
    testing::Values(
        InspectCase{"Updates", [](UpdateMachine&) {}, Updates, Upgrade,
                    "BIOS image was updated from 68ABC.BIN (F.20)"},
        InspectCase{"UpgradePathFirst", [](UpdateMachine& m) { m.profile.push_back("board_id = 0x0412"); }, Refuses,
                    "would refuse: BIOS version F.10 is incompatible with this update / "
                    "Please update to BIOS version 0F.12 first",
                    "BIOS version F.10 is incompatible with this update\r\nPlease update to BIOS version 0F.12 first"},
        InspectCase{"AnotherFamily", [](UpdateMachine& m) { m.image->family = "68ABD"; }, Refuses,
                    "would refuse: Cannot read from disk", "Cannot read from disk"},
        InspectCase{"NoTag", [](UpdateMachine& m) { m.image->tag = "$SIX"; }, Refuses,
                    "would refuse: Cannot read from disk", "Cannot read from disk"},
        InspectCase{"ShortFile", [](UpdateMachine& m) { m.image->fileLength = 0x1F800; }, Refuses,
                    "would refuse: Error in file content read from disk. / Please try recreating file or disk.",
                    "Error in file content read from disk.\r\nPlease try recreating file or disk."},
        InspectCase{"OnBattery", [](UpdateMachine& m) { m.profile.push_back("ac_line = 0"); }, Refuses,
                    "would refuse: The computer must be running on AC / power to perform this operation",
                    "The computer must be running on AC\r\npower to perform this operation"},
        InspectCase{"OlderBoard", [](UpdateMachine& m) { m.profile.push_back("board_id = 0x03DB"); }, Refuses,
                    "would refuse: This version of Quorin is designed for newer machines",
                    "This version of Quorin is designed for newer machines"},
        InspectCase{"OlderImage",
                    [](UpdateMachine& m) {
                        // On this board the step from 0F.21 back to 0F.10 is refused.
                        // SaysWhatTheImageIs goes back from 0F.20 to 0F.1A on the default board
                        // and is allowed, so the board decides.
                        m.profile.push_back("board_id = 0x0431");
                        m.running.version = "0F.21";
                        m.image->version = "0F.10";
                    },
                    Refuses,
                    "would refuse: This is an older version of BIOS which is not / "
                    "compatible with your system configuration",
                    "This is an older version of BIOS which is not\r\ncompatible with your system configuration"},
        InspectCase{"OneWayMarker", [](UpdateMachine& m) { m.image->marker = {MarkerPlace::At8000, 1}; }, Warns,
                    "would warn: the one-way warning (\"WARNING: After installing this BIOS version onto the "
                    "system, ...\"); /U waits for F10 (go on) or Esc (stop); 68ABC.BIN, F.10 to F.20",
                    "WARNING: After installing this BIOS version onto the system,"},
        InspectCase{"OneWayWarningSuppressed",
                    [](UpdateMachine& m) {
                        // The same marker flag as in OneWayMarker, at the other place a marker can
                        // lie.
                        m.image->marker = {MarkerPlace::AtStart, 1};
                        // With this line the marker raises no question, so the updater must run to
                        // its end although no key is given to it.
                        m.profile.push_back("one_way_query = suppress");
                    },
                    Updates, Upgrade, "BIOS image was updated from 68ABC.BIN (F.20)"},
        InspectCase{"KeyMismatch", [](UpdateMachine& m) { m.running.trailer = 0x01; }, Warns,
                    "would warn: the key warning (\"The key used for signature verification does not match what "
                    "...\"); /U waits for F10 (go on) or Esc (stop); 68ABC.BIN, F.10 to F.20",
                    "The key used for signature verification does not match what"},
        InspectCase{"KeyMatches", [](UpdateMachine& m) { m.running.trailer = 0x01; m.image->trailer = 0x02; },
                    Updates, Upgrade, "BIOS image was updated from 68ABC.BIN (F.20)"},
        InspectCase{"WrongPasswordFile",
                    [](UpdateMachine& m) {
                        // The profile sets the password the firmware holds; the file below is what
                        // the user brings.
                        m.profile.push_back("setup_password = secret");
                        // Differs from the firmware's password in the case of one letter, so the
                        // case also shows that the comparison heeds upper and lower case.
                        m.files = {{"PW.BIN", PasswordFileWithHeader("secreT")}};
                    },
                    Refuses,
                    "would refuse: Error: invalid password in file (the file has the header (two bytes a character), "
                    "the form this firmware takes: the password itself differs)",
                    "Error: invalid password in file"},
        // The right password in the other form: the same refusal, a different mend.
        InspectCase{"PasswordFileInTheOtherForm",
                    [](UpdateMachine& m) {
                        m.profile.push_back("setup_password = secret");
                        // The password is right and just its form differs. The updater prints the
                        // same line as for a wrong password, so it is the dry run's verdict that
                        // tells the user which of the two it is.
                        m.files = {{"PW.BIN", PasswordFileWithoutHeader("secret")}};
                    },
                    Refuses,
                    "would refuse: Error: invalid password in file (the file has no header (one byte a character), "
                    "and this firmware takes password_form = cells: write it without --plain)",
                    "Error: invalid password in file"},
        // The dry run types the profile's password at the console prompt, as a person at it would.
        InspectCase{"PasswordTypedAtThePrompt",
                    [](UpdateMachine& m) { m.profile.insert(m.profile.end(), {"setup_password = secret", "keys = \"secret\" Enter"}); },
                    Updates, Upgrade, "BIOS image was updated from 68ABC.BIN (F.20)"},
        InspectCase{"PasswordTypedInTheWrongForm",
                    [](UpdateMachine& m) {
                        // The right word is typed three times because the updater asks three
                        // times, and each try shows six asterisks for its six letters. What fails
                        // is the form: the profile asks for bytes and the prompt sends cells.
                        m.profile.insert(m.profile.end(), {"setup_password = secret", "password_form = bytes",
                                                           "keys = \"secret\" Enter \"secret\" Enter \"secret\" Enter"});
                    },
                    Refuses,
                    "would refuse: the console prompt sends the password one cell a character, and this firmware "
                    "takes another form (password_form): only a password file written with --plain passes",
                    "Enter setup password: ******\r\nEnter setup password: ******\r\nEnter setup password: ******"},
        InspectCase{"RightPasswordFile",
                    [](UpdateMachine& m) {
                        // The counterpart of the two refused password files: same firmware
                        // password, with both the word and the form right.
                        m.profile.push_back("setup_password = secret");
                        m.files = {{"PW.BIN", PasswordFileWithHeader("secret")}};
                    },
                    Updates, Upgrade, "BIOS image was updated from 68ABC.BIN (F.20)"}),
    testing::PrintToStringParamName());
// clang-format on

TEST(QuorinInspectTool, ShowsWhatItReadsAndWritesNothing)
{
    UpdateMachine machine;
    // Assigning replaces the profile's lines instead of adding to them. The region starts at
    // 0x018000 and is 0x4000 long, so its last byte is 0x018000 + 0x4000 - 1 = 0x01BFFF, as the
    // row below prints it.
    machine.profile = {"region4 = 0x018000 0x004000", "board_id = 0x0412"};
    // This board refuses the step from F.10 until F.12 is installed; 0F.1A lies past that, so the
    // upgrade path needs nothing first and the run can end in an update.
    machine.running.version = "0F.1A";
    // With flags 2 the tool reports one-way as no, while flags 1 in OneWayMarker lead to the
    // warning.
    machine.image->marker = {MarkerPlace::At8000, 0x0002};
    // The 1 does not show in the output: the marker covers that word, which reads 00025A5A, with
    // the flags 0002 as its upper half. The other three words come out as written here.
    machine.image->probeWords = {1, 2, 3, 0xFFFFFFFF};
    // The trailer byte sits 11 bytes before the end: 0x20000 - 11 = 0x01FFF5. The value 2 is bit 1
    // alone.
    machine.image->trailer = 0x02;
    const InspectRun inspect = Inspect(machine);
    // Both files are read back after the run, so the comparisons further down show whether the
    // tool changed them.
    const std::vector<uint8_t> running = ReadFile(inspect.folder + "running.bin");
    const std::vector<uint8_t> image = ReadFile(inspect.folder + "new image.bin");
    EXPECT_EQ(inspect.run.exitCode, 0) << inspect.run.output;
    const std::string rows[] = {
        "  board            0412h\n",
        "  flash            131072 bytes (0x020000), block path\n",
        "  region 4 (logo)  0x018000-0x01BFFF, kept from the running BIOS (/f writes the file's)\n",
        "  running header   at 0x01F000: tag $SIG, version 0F.1A, family 68ABC\n",
        "  expected file    68ABC.BIN, named by the running header's family\n",
        "  size             131072 bytes, the flash 131072\n",
        "  header           at 0x01F000: tag $SIG, version 0F.20, family 68ABC\n",
        "  one-way marker   at 0x008000, flags 0002h\n",
        // The marker lies over the first probe word, as the rules read them.
        "  probe words      at 0x008000: 00025A5A 00000002 00000003 FFFFFFFF\n",
        "  key trailer      at 0x01FFF5: 02h (bit 1 set)\n",
        "  upgrade path     board 0412h goes through 0F.12, 0F.1A; F.1A to F.20 needs none first\n",
        "  one-way          no\n",
        "would update: 68ABC.BIN, F.1A to F.20\n",
    };
    // Each row is looked up by itself, so a failure names the missing row; the order of the rows
    // is not checked.
    for (const std::string& row : rows) EXPECT_NE(inspect.run.output.find(row), std::string::npos) << row;
    EXPECT_TRUE(SameBytes(image, BuildImage(*machine.image)));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(inspect.folder))
        names.push_back(entry.path().filename().string());
    // A directory iterator promises no order, so the names are sorted before they are compared
    // with a fixed list.
    std::sort(names.begin(), names.end());
    // The list must match exactly. Inspect writes the image, the profile and running.bin; besides
    // these and the two .txt names, a file of any other name makes the test fail.
    EXPECT_EQ(names, (std::vector<std::string>{"input.txt", "new image.bin", "notebook.profile", "printed.txt",
                                               "running.bin"}));
    EXPECT_TRUE(SameBytes(running, BuildImage(machine.running)));
}

// The dry run's Quorin has a notebook's environment of its own: a run record the user's shell names
// gets nothing, on an update and on a refusal alike.
TEST(QuorinInspectTool, LeavesTheRunRecordOfTheShellAlone)
{
    const ScratchDirectory shellFolder;  // apart from the folder each Inspect makes afresh
    const std::string before = "Q1,2026-12-01,10:00:00,0400,128,block,/U,68ABC.BIN,0F.10,0F.20,updated,0,1,0\r\n";
    const std::string record =
        WriteFile(shellFolder.Path(), "USER.LOG", std::vector<uint8_t>(before.begin(), before.end()));
    // The first board leads to an update, the second to the refusal of the OlderBoard case.
    for (const char* board : {"0x0400", "0x03DB"}) {
        UpdateMachine machine;
        machine.profile = {std::string("board_id = ") + board};
        const InspectRun inspect = Inspect(machine, {}, {"QUORINLOG=" + record});
        // Makes sure the dry run got as far as a verdict. A tool that stopped early would leave
        // the record alone too, and the check below would pass for the wrong reason.
        EXPECT_NE(inspect.run.output.find("would "), std::string::npos) << inspect.run.output;
        const std::vector<uint8_t> after = ReadFile(record);
        // Comparing the whole text catches an added record as well as a shortened or rewritten
        // file.
        EXPECT_EQ(std::string(after.begin(), after.end()), before) << board;
    }
}

// A logo area over the header: the update goes on, and the dry run says the version stays.
TEST(QuorinInspectTool, SaysWhenTheLogoAreaKeepsTheRunningHeader)
{
    UpdateMachine machine;
    // The area runs from 0x01F000 to 0x01FFFF, the last 4096 bytes of the flash. It holds both the
    // header at 0x01F000 and the trailer byte at 0x01FFF5, hence the two remarks expected below.
    machine.profile = {"region4 = 0x01F000 0x001000"};
    const InspectRun inspect = Inspect(machine);
    EXPECT_EQ(inspect.run.exitCode, 0) << inspect.run.output;
    EXPECT_NE(inspect.run.output.find("  written header   tag $SIG, version 0F.10, family 68ABC: the logo area covers "
                                      "the header, so the flash keeps the running one and the version will not change"),
              std::string::npos)
        << inspect.run.output;
    EXPECT_NE(inspect.run.output.find("it covers the trailer byte, so the key check sees the running BIOS's own"),
              std::string::npos)
        << inspect.run.output;
    // The updater is run as well, to show that the flash really keeps what the dry run said it
    // would.
    const UpdateResult result = RunUpdate(machine, {"/U"});
    EXPECT_EQ(result.run.exitCode, 0);
    // From 0x1F000 to the end the flash must be the same before and after, although the update
    // succeeded.
    EXPECT_TRUE(SameBytes(std::vector<uint8_t>(result.flashAfter.begin() + 0x1F000, result.flashAfter.end()),
                          std::vector<uint8_t>(result.flashBefore.begin() + 0x1F000, result.flashBefore.end())));
}

// A downgrade is called one, with what the rules make of it; a file that is no image shows no header.
TEST(QuorinInspectTool, SaysWhatTheImageIs)
{
    UpdateMachine older;
    // Just the two versions change and the board stays the default one, whose rules allow going
    // back.
    older.running.version = "0F.20";
    older.image->version = "0F.1A";
    const InspectRun downgrade = Inspect(older);
    EXPECT_NE(downgrade.run.output.find("  older image      yes: F.1A is older than the running F.20, and this board's "
                                        "rules allow going back\n"),
              std::string::npos)
        << downgrade.run.output;
    UpdateMachine noImage;
    // Puts four other characters where the $SIG tag stands. The rest of the image is intact, so
    // the missing tag alone makes the tool say there is no header.
    noImage.image->tag = "\x9D\xA9x\x17";
    const InspectRun garbage = Inspect(noImage);
    EXPECT_NE(garbage.run.output.find("  header           at 0x01F000: no header (no $SIG tag there)\n"),
              std::string::npos)
        << garbage.run.output;
}

// A refused password file ends start-up; the dry run still shows every rule it can judge, with the
// profile's password typed at the prompt, under the password file's refusal.
TEST(QuorinInspectTool, ShowsTheRulesAfterARefusedPasswordFile)
{
    UpdateMachine machine;
    machine.profile.push_back("setup_password = secret");
    machine.files = {{"PW.BIN", PasswordFileWithHeader("secreT")}};
    const InspectRun inspect = Inspect(machine);
    EXPECT_EQ(inspect.run.exitCode, Refuses);
    // The rows that come after the password check must still be printed. For the upgrade path the
    // label is enough, as its wording is not this test's concern.
    for (const char* row : {"  password file    refused at start-up: Error: invalid password in file",
                            "  AC power         on AC\n", "  upgrade path     ", "  key              matches\n"})
        EXPECT_NE(inspect.run.output.find(row), std::string::npos) << row << "\n" << inspect.run.output;
    // rfind with position 0 can match at the very start alone, so this asks whether the line
    // begins with the text. The line goes on with a remark on the file's form.
    EXPECT_EQ(LastLine(inspect.run.output).rfind("would refuse: Error: invalid password in file", 0), 0u);
}

// With --expected-name the tool prints the bare file name and nothing else. It comes from the
// family in the running header or, with identity_header = no, from the first word of
// identity_second: "73CMX 2.00" gives 73CMX.BIN. Without a $SIG tag in the running BIOS there is
// no name and the exit code is 1.
TEST(QuorinInspectTool, NamesTheFileTheFirmwareAsksFor)
{
    struct Case {
        std::function<void(UpdateMachine&)> setUp;
        int exitCode;
        std::string printed;
    };
    const Case cases[] = {
        {[](UpdateMachine&) {}, 0, "68ABC.BIN\n"},
        {[](UpdateMachine& m) { m.running.family = "71BDE"; }, 0, "71BDE.BIN\n"},
        {[](UpdateMachine& m) {
             m.profile = {"identity_header = no", "identity_second = 73CMX 2.00"};
         },
         0, "73CMX.BIN\n"},
        {[](UpdateMachine& m) { m.running.tag = "$SIX"; }, 1, "quorin-inspect: would refuse: Cannot read from disk\n"},
    };
    for (const Case& c : cases) {
        UpdateMachine machine;
        // No image is handed over, since the name depends on the running BIOS and the profile. A
        // setUp in this table must therefore not touch the image.
        machine.image.reset();
        c.setUp(machine);
        const InspectRun inspect = Inspect(machine, {"--expected-name"});
        EXPECT_EQ(inspect.run.exitCode, c.exitCode);
        // The output is compared as a whole, so an extra line beside the name would fail.
        EXPECT_EQ(inspect.run.output, c.printed);
    }
}

TEST(QuorinInspectTool, RefusesWhatItCannotInspect)
{
    UpdateMachine machine;
    // Run to lay a valid profile, flash and image in the folder; the cases below combine those
    // files with wrong ones.
    const InspectRun inspect = Inspect(machine);
    const std::string folder = inspect.folder;
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // Every case must be turned down before any verdict. Some name a file "y" that is never
    // written, so the option or profile before it has to be reported first. /dev/zero has no end:
    // a tool that read it before looking at its kind would not come back.
    const Case cases[] = {
        {{folder + "new image.bin"}, "quorin-inspect: --machine=PROFILE is needed\n"},
        {{"--machine=" + folder + "notebook.profile"}, "quorin-inspect: one IMAGE is needed\n"},
        {{"--machine=" + folder + "notebook.profile", "--flsh=x", "y"},
         "quorin-inspect: unknown option --flsh; did you mean --flash?\n"},
        {{"--machine=" + folder + "missing.profile", "y"},
         "quorin-inspect: " + folder + "missing.profile: cannot be read: No such file or directory\n"},
        {{"--machine=" + folder + "notebook.profile", "--flash=" + folder + "new image.bin", folder + "missing.bin"},
         "quorin-inspect: the image " + folder + "missing.bin cannot be read: No such file or directory\n"},
        {{"--machine=" + folder + "notebook.profile", "--flash=" + folder + "notebook.profile",
          folder + "new image.bin"},
         "quorin-inspect: the flash file " + folder + "notebook.profile holds "},
        {{"--machine=" + folder + "notebook.profile", folder},
         "quorin-inspect: the image " + folder + " is a folder\n"},
        {{"--machine=" + folder + "notebook.profile", "/dev/zero"},
         "quorin-inspect: the image /dev/zero is not a regular file\n"},
        {{"--machine=" + folder + "notebook.profile", "--flash=" + folder, folder + "new image.bin"},
         "quorin-inspect: the flash file " + folder + " is a folder\n"},
        {{"--machine=" + folder + "notebook.profile", "--password=" + folder, folder + "new image.bin"},
         "quorin-inspect: the password file " + folder + " is a folder\n"},
        {{"--machine=" + folder, folder + "new image.bin"},
         "quorin-inspect: " + folder + ": is a folder, not a machine profile\n"},
        {{"--machine=/dev/null", folder + "new image.bin"}, "quorin-inspect: /dev/null: is not a regular file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunTool(QUORIN_INSPECT_TOOL, c.arguments);
        // 2 keeps "could not be inspected" apart from a refusal by the rules, which is 1.
        EXPECT_EQ(run.exitCode, 2);
        // The output must begin with the message. More may follow it, as in the case that stops
        // after "holds ".
        EXPECT_EQ(run.output.rfind(c.printed, 0), 0u) << run.output;
    }
}

}  // namespace
