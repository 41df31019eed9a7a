// quorin-make-key, run as a user runs it: the files of the key, its batch file, the FAT image as
// mtools reads it back, and every refusal leaving nothing behind.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"
#include "tests/tools/tool_run.h"

namespace {

namespace fs = std::filesystem;

// Runs the key tool on a set of input files and checks the folder or disk image it makes.
// KeyInputs writes the inputs and its Make adds the options a run needs; UpdateBatch and
// CksumLines give the expected texts, and FromKey copies a file out of a disk image. The tests
// cover the contents of the key, the switches in its batch file, the dry run against a running
// BIOS, the partition layout, and refusals, after which no output and no changed file may remain.
// These five bytes stand in for the real program wherever Make is used, which keeps contents and
// checksums fixed.
const std::vector<uint8_t> FakeQuorin = {0xB8, 0x00, 0x4C, 0xCD, 0x21};  // mov ax,4C00h; int 21h

// A folder with the 128 KB notebook's profile, its running BIOS, an image, a password file and MCU.BIN.
struct KeyInputs {
    // Declared first because the constructor writes all the other files into it. It ends in a
    // separator, as names are appended to it directly.
    std::string folder = FreshTestFolder();
    UpdateMachine machine;
    // Full paths as WriteFile returned them, ready to be used as arguments.
    std::string profile, running, image, password, mcu, quorin;

    // The extra lines go after the default identity_second line, and the order counts: the case
    // that gives identity_second = A.B 1.00 relies on its later line being the one in force.
    explicit KeyInputs(const std::vector<std::string>& profileLines = {})
    {
        machine.profile = {"identity_second = 68ABC 1.00"};
        machine.profile.insert(machine.profile.end(), profileLines.begin(), profileLines.end());
        std::string text;
        for (const std::string& line : ScenarioProfile(machine)) text += line + "\n";
        profile = WriteFile(folder, "notebook.profile", std::vector<uint8_t>(text.begin(), text.end()));
        running = WriteFile(folder, "running.bin", BuildImage(machine.running));
        // The name on disk differs from 68ABC.BIN on purpose: the tool has to work out the name on
        // the key itself.
        image = WriteFile(folder, "bios-0f20.bin", BuildImage(*machine.image));
        password = WriteFile(folder, "PW.BIN", PasswordFileWithHeader("secret"));
        // 0x20000 is 131072 bytes, exactly the length the tool asks of a microcode file.
        mcu = WriteFile(folder, "microcode.bin", MicrocodeFile(0x20000, 3));
        quorin = WriteFile(folder, "fake.com", FakeQuorin);
        // The running BIOS again with another family, for the case that passes it as --flash and
        // expects the image's family to be turned down.
        ImageSpec other = machine.running;
        other.family = "71BDE";
        WriteFile(folder, "other-family.bin", BuildImage(other));
    }

    // Takes the arguments by value so that it can put its own in front. The output stays last, as
    // the caller placed it.
    ToolRun Make(std::vector<std::string> arguments) const
    {
        // Without this option the tool would put the real program on the key, as the last test in
        // this file shows.
        arguments.insert(arguments.begin(), "--quorin=" + quorin);
        // A case that names its own profile gives it instead: an option is given once.
        if (std::none_of(arguments.begin(), arguments.end(),
                         [](const std::string& a) { return a.rfind("--machine=", 0) == 0; }))
            arguments.insert(arguments.begin(), "--machine=" + profile);
        return RunTool(QUORIN_KEY_TOOL, arguments);
    }
};

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The names in a folder, sorted because a directory iterator promises no order, so that they can
// be compared with a fixed list.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    // A folder that does not exist counts as empty; the iterator below would throw on it.
    if (!fs::exists(folder)) return names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// The complete batch file expected for the given switches, for the default image and board.
// Everything but the switches is fixed, so a test that compares with it checks the file to the
// last byte.
std::string UpdateBatch(const std::string& switches)
{
    // In DOS, "if errorlevel N" holds for N and anything above it, so 2 must be asked before 1:
    // with the lines swapped, exit code 3 would be reported as 1. The path of the run record has
    // no drive letter, so the record lands in the root of the drive the batch file runs on.
    return "@echo off\r\n"
           "rem UPDATE.BAT by quorin-make-key: family 68ABC, version 0F.20, board 0400h\r\n"
           "SET QUORINLOG=\\QUORIN.LOG\r\n"
           "QUORIN.COM " +
           switches +
           "\r\n"
           "if errorlevel 2 goto other\r\nif errorlevel 1 goto failed\r\n"
           "echo UPDATE: Quorin ended with exit code 0.\r\ngoto end\r\n"
           ":failed\r\necho UPDATE: Quorin ended with exit code 1.\r\ngoto end\r\n"
           ":other\r\necho UPDATE: Quorin ended with an exit code above 1.\r\n:end\r\n";
}

// What cksum prints for the files NAMES of `folder`, run there, with the CR LF line ends of QUORIN.CRC.
std::string CksumLines(const std::string& folder, const std::vector<std::string>& names)
{
    // After bash -c the first word following the script becomes $0 and the rest "$@", so the
    // folder travels as $0 and the names follow. Changing into the folder first makes cksum print
    // bare names.
    std::vector<std::string> arguments = {"-c", "cd \"$0\" && cksum \"$@\"", folder};
    arguments.insert(arguments.end(), names.begin(), names.end());
    const ToolRun run = RunTool("bash", arguments);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    std::string lines;
    // Each line feed becomes CR LF; all other characters pass unchanged.
    for (char c : run.output) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return lines;
}

TEST(QuorinMakeKeyTool, WritesTheKeysFilesIntoAFolder)
{
    const KeyInputs in;
    const std::string key = in.folder + "key";
    // The microcode file goes onto the key, yet the batch file expected below has no /M: giving
    // --mcu alone does not make the key program it.
    const ToolRun run = in.Make({"--folder", "--password=" + in.password, "--mcu=" + in.mcu, in.image, key});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The image and the microcode take new names on the key, 68ABC.BIN and MCU.BIN, while the
    // password file keeps its own.
    EXPECT_EQ(Names(key),
              (std::vector<std::string>{"68ABC.BIN", "MCU.BIN", "PW.BIN", "QUORIN.COM", "QUORIN.CRC", "UPDATE.BAT"}));
    EXPECT_TRUE(SameBytes(ReadFile(key + "/QUORIN.COM"), FakeQuorin));
    EXPECT_TRUE(SameBytes(ReadFile(key + "/68ABC.BIN"), BuildImage(*in.machine.image)));
    EXPECT_TRUE(SameBytes(ReadFile(key + "/PW.BIN"), PasswordFileWithHeader("secret")));
    EXPECT_TRUE(SameBytes(ReadFile(key + "/MCU.BIN"), MicrocodeFile(0x20000, 3)));
    EXPECT_EQ(Text(ReadFile(key + "/UPDATE.BAT")), UpdateBatch("/U /P PW.BIN"));
    EXPECT_NE(run.output.find("quorin-make-key: wrote the folder " + key + "\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  UPDATE.BAT runs: QUORIN.COM /U /P PW.BIN\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("  each run appends its record to \\QUORIN.LOG on the key"), std::string::npos)
        << run.output;
}

// QUORIN.CRC lists every file but the batch file, in the order they were put on the key, and cksum
// itself agrees with it line by line.
TEST(QuorinMakeKeyTool, ItsChecksumListIsWhatCksumPrints)
{
    const KeyInputs in;
    const std::string key = in.folder + "key";
    const ToolRun run = in.Make({"--folder", "--password=" + in.password, "--mcu=" + in.mcu, in.image, key});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string list = Text(ReadFile(key + "/QUORIN.CRC"));
    // The names are in the order of the key, not of the alphabet, and the comparison depends on
    // that order.
    EXPECT_EQ(list, CksumLines(key, {"QUORIN.COM", "68ABC.BIN", "PW.BIN", "MCU.BIN"}));
    EXPECT_EQ(list.rfind("2114333994 5 QUORIN.COM\r\n", 0), 0u) << list;  // the five bytes of the fake program

    // The check the README gives, run where the key is.
    const std::string checkKey =
        "cd \"$0\" && cksum $(cut -d' ' -f3 QUORIN.CRC | tr -d '\\r') | diff - <(tr -d '\\r' <QUORIN.CRC)";
    // Needs bash, as the command uses <( ) process substitution. The exit code is that of diff,
    // the last program in the pipe: 0 when the lists agree and 1 when they differ.
    const ToolRun check = RunTool("bash", {"-c", checkKey, key});
    EXPECT_EQ(check.exitCode, 0) << check.output;
    std::vector<uint8_t> damaged = BuildImage(*in.machine.image);
    // One bit changes and the length stays the same, so the checksum alone can give the damage
    // away.
    damaged[0x1000] ^= 0x01;
    WriteFile(key, "68ABC.BIN", damaged);
    const ToolRun caught = RunTool("bash", {"-c", checkKey, key});
    EXPECT_EQ(caught.exitCode, 1) << caught.output;
}

TEST(QuorinMakeKeyTool, TakesTheSwitchesAsQuorinReadsThem)
{
    // "runs" is the text expected after QUORIN.COM in the batch file. It equals the given switches
    // character for character, lower case and '-' included; without --switches it is /U.
    struct Case {
        std::vector<std::string> options;
        std::string runs;
    };
    const KeyInputs in;
    const Case cases[] = {
        {{"--switches=/u /f"}, "/u /f"}, {{"--switches=/uc /p PW.BIN", "--password=" + in.password}, "/uc /p PW.BIN"},
        {{"--switches=-x"}, "-x"},       {{"--switches=/M", "--mcu=" + in.mcu}, "/M"},
        {{"--name=BIOS.ROM"}, "/U"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options));
        // Every case gets a folder of its own, because the tool does not write over files that are
        // already there.
        const std::string key = in.folder + "key" + std::to_string(n++);
        std::vector<std::string> arguments = c.options;
        arguments.insert(arguments.end(), {"--folder", in.image, key});
        const ToolRun run = in.Make(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(Text(ReadFile(key + "/UPDATE.BAT")), UpdateBatch(c.runs));
    }
    // Numbers start at 0, so key4 belongs to the fifth case, the one with --name.
    EXPECT_TRUE(FileExists(in.folder + "key4/BIOS.ROM"));
}

TEST(QuorinMakeKeyTool, RefusesWhatDoesNotFitAndLeavesNothing)
{
    struct Case {
        std::vector<std::string> profile;  // more profile lines
        std::function<void(UpdateMachine&)> image;
        std::vector<std::string> options;  // "IN/" stands for the inputs' folder
        std::string printed;
    };
    // For the cases whose image is fine and whose fault lies in the options or the profile.
    auto same = [](UpdateMachine&) {};
    // clang-format off
    const Case cases[] = {
        {{}, [](UpdateMachine& m) { m.image->size = 0x40000; m.image->headerOffset = 0x3F000; }, {},
         "the image holds 262144 bytes; this notebook's flash holds 131072 (flash_size in "},
        {{}, [](UpdateMachine& m) { m.image->family = "71BDE"; }, {},
         "the image's family is 71BDE; this notebook's is 68ABC (identity_second in "},
        {{}, same, {"--flash=IN/other-family.bin"},
         "the image's family is 68ABC; this notebook's is 71BDE (the running BIOS's header)"},
        {{}, [](UpdateMachine& m) { m.image->headerOffset = 0x1E000; }, {},
         "the image has no $SIG header at 0x01F000, where this notebook's firmware shows the running BIOS's header"},
        {{}, [](UpdateMachine& m) { m.image->family = "6/8"; }, {"--name=X.BIN"},
         "the image's family is 6?8; this notebook's is 68ABC"},
        {{"identity_second = A.B 1.00"}, [](UpdateMachine& m) { m.image->family = "A.B"; }, {},
         "the family \"A.B\" makes no DOS file name"},
        {{}, same, {"--name=../68ABC.BIN"}, "--name=../68ABC.BIN is no DOS 8.3 name"},
        {{}, same, {"--name=LONGNAME1.BIN"}, "--name=LONGNAME1.BIN is no DOS 8.3 name"},
        {{}, same, {"--batch=GO.CMD"}, "--batch=GO.CMD is no DOS 8.3 name ending in .BAT"},
        {{}, same, {"--password=IN/microcode.bin"}, "the password file's name microcode.bin is no DOS 8.3 name"},
        {{}, same, {"--switches=/U > NUL"}, "the switches hold '>': only letters, digits, blanks and / - ! . _"},
        {{}, same, {"--switches=/U %1"}, "the switches hold '%'"},
        {{}, same, {"--switches=/Z"}, "Quorin would answer the switches \"/Z\" with its usage text"},
        {{}, same, {"--switches=/U /P PW.BIN"}, "/P names PW.BIN, but no --password=FILE puts a password file on the key"},
        {{}, same, {"--switches=/U /P OTHER.BIN", "--password=IN/PW.BIN"},
         "/P names OTHER.BIN, but the key's password file is PW.BIN"},
        {{}, same, {"--switches=/M"}, "/M programs MCU.BIN: give --mcu=FILE"},
        {{}, same, {"--name=MCU.BIN", "--mcu=IN/microcode.bin"}, "two files would be named MCU.BIN on the key"},
        {{}, same, {"--name=QUORIN.CRC"}, "two files would be named QUORIN.CRC on the key"},
        {{}, same, {"--name=quorin.log"}, "QUORIN.LOG is where Quorin writes its run record on the key"},
        {{"board_id = 0x0412"}, same, {"--flash=IN/running.bin"},
         "on the running BIOS IN/running.bin Quorin would refuse: BIOS version F.10 is incompatible with this update / "
         "Please update to BIOS version 0F.12 first (quorin-inspect shows why)"},
    };
    // clang-format on
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.options) + " " + c.printed);
        // New inputs for every case, so that neither a changed image nor a leftover file carries
        // over into the next.
        const KeyInputs in(c.profile);
        // The inputs are const, so the case changes a copy of the machine. The image is then built
        // from that copy and written over the path that in.image already names.
        UpdateMachine machine = in.machine;
        c.image(machine);
        WriteFile(in.folder, "bios-0f20.bin", BuildImage(*machine.image));
        std::vector<std::string> arguments;
        for (std::string option : c.options) {
            // Replaces every "IN/" with the real folder. The search starts from the front each
            // time, so it ends only if the folder's own path has no "IN/" in it.
            for (size_t at; (at = option.find("IN/")) != std::string::npos;) option.replace(at, 3, in.folder);
            arguments.push_back(option);
        }
        const std::string output = in.folder + "key" + std::to_string(n++) + ".img";
        arguments.insert(arguments.end(), {in.image, output});
        const ToolRun run = in.Make(arguments);
        std::string expected = c.printed;
        // The expected message names the same paths, so it needs the same replacement.
        for (size_t at; (at = expected.find("IN/")) != std::string::npos;) expected.replace(at, 3, in.folder);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("quorin-make-key: " + expected), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(output));
        // Looking for the output's own name is not enough: no file with .part- in its name may
        // stay beside the inputs either.
        for (const std::string& name : Names(in.folder)) EXPECT_EQ(name.find(".part-"), std::string::npos) << name;
    }
}

// Inputs that are no files, or far larger than what they stand for, are refused by their kind and
// length, before anything is read, with the file's name.
TEST(QuorinMakeKeyTool, RefusesInputsThatAreNoFilesOrTooLarge)
{
    const KeyInputs in;
    const std::string folder = in.folder + "afolder";
    fs::create_directories(folder);
    const std::string huge = in.folder + "huge.bin";
    // 600 shifted left by 20 is 629145600 bytes, the number the messages must show, and far above
    // the limit of 16777216 for an image.
    fs::resize_file(WriteFile(in.folder, "huge.bin", {}), 600u << 20);  // sparse: nothing is written
    // 0x10000 is 65536 bytes, half of what /M programs.
    const std::string shortMcu = WriteFile(in.folder, "short.bin", MicrocodeFile(0x10000, 3));
    const std::string empty = WriteFile(in.folder, "empty.profile", {});
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // The output comes last in each case, because the loop takes the path to check from there. The
    // password path through "/.." still ends in PW.BIN, so that case gets past the password file
    // and fails on the microcode folder.
    const Case cases[] = {
        {{folder, in.folder + "k1.img"}, "the image " + folder + " is a folder"},
        {{huge, in.folder + "k2.img"}, "the image " + huge + " holds 629145600 bytes, more than 16777216"},
        {{"--flash=" + folder, in.image, in.folder + "k3.img"}, "the flash file " + folder + " is a folder"},
        {{"--mcu=" + huge, in.image, in.folder + "k4.img"}, "the microcode file " + huge + " holds 629145600 bytes"},
        {{"--mcu=" + shortMcu, in.image, in.folder + "k5.img"},
         "holds 65536 bytes; /M programs the microcode area of exactly 131072"},
        {{"--password=" + folder + "/../PW.BIN", "--mcu=" + folder, in.image, in.folder + "k6.img"},
         "the microcode file " + folder + " is a folder"},
        {{"--machine=" + folder, in.image, in.folder + "k7.img"}, folder + ": is a folder, not a machine profile"},
        {{"--machine=" + empty, in.image, in.folder + "k8.img"}, empty + ": is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = in.Make(c.arguments);
        // Just asks for a failure: UsageErrors expects 2 for a profile that cannot be read, while
        // inputs that do not fit give 1 elsewhere.
        EXPECT_NE(run.exitCode, 0);
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        EXPECT_FALSE(FileExists(c.arguments.back()));
    }
}

TEST(QuorinMakeKeyTool, RunsTheDryRunOnTheRunningBios)
{
    // With a setup password in the profile the dry run passes only with the right password file,
    // which the second half of the test relies on.
    const KeyInputs in({"setup_password = secret"});
    const std::string key = in.folder + "key";
    // Giving --flash is what brings in the dry run: the tool then judges the update against this
    // running BIOS before it makes the key.
    const ToolRun run = in.Make({"--flash=" + in.running, "--password=" + in.password, "--folder", in.image, key});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("  dry run on the running BIOS: would update: 68ABC.BIN, F.10 to F.20\n"),
              std::string::npos)
        << run.output;
    const std::string wrong = WriteFile(in.folder, "WRONG.BIN", PasswordFileWithHeader("secreT"));
    // A second output name, since the first folder now exists and holds files. The wrong password
    // differs from the right one in the case of its last letter.
    const ToolRun refused = in.Make({"--flash=" + in.running, "--password=" + wrong, "--folder", in.image, key + "2"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.output.find("Quorin would refuse: Error: invalid password in file"), std::string::npos)
        << refused.output;
}

TEST(QuorinMakeKeyTool, RefusesAKeyTooSmallForTheFiles)
{
    const std::string folder = FreshTestFolder();
    UpdateMachine machine;
    // 0x300000 is 3145728 bytes. Even when --size=1M is raised to the smallest disk, 6 cylinders
    // of 516096 bytes, that gives 3096576 bytes, less than the image alone.
    machine.running.size = machine.image->size = 0x300000;
    // The header keeps its distance of 0x1000 from the end, as at 0x1F000 in the 128 KB image.
    machine.running.headerOffset = machine.image->headerOffset = 0x2FF000;
    std::string text;
    for (const std::string& line : ScenarioProfile(machine)) text += line + "\n";
    const std::string profile = WriteFile(folder, "big.profile", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string image = WriteFile(folder, "big.bin", BuildImage(*machine.image));
    const std::string key = folder + "KEY.IMG";
    const ToolRun run = RunTool(QUORIN_KEY_TOOL, {"--machine=" + profile, "--size=1M", image, key});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("quorin-make-key: the key holds "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(" bytes of files; these need "), std::string::npos) << run.output;
    // No KEY.IMG and no other new file may be left in the folder after the refusal.
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"big.bin", "big.profile", "input.txt", "printed.txt"}));
    // The same files without --size: the tool then picks a size that holds them, so the refusal
    // above came from the size asked for.
    const ToolRun fits = RunTool(QUORIN_KEY_TOOL, {"--machine=" + profile, image, key});
    EXPECT_EQ(fits.exitCode, 0) << fits.output;
}

TEST(QuorinMakeKeyTool, NeverOverwrites)
{
    const KeyInputs in;
    // Three bytes that are no disk image: the tool must leave any existing file alone, whatever it
    // holds.
    const std::string image = WriteFile(in.folder, "KEY.IMG", {1, 2, 3});
    const ToolRun onImage = in.Make({in.image, image});
    EXPECT_EQ(onImage.exitCode, 1);
    EXPECT_NE(onImage.output.find(image + " exists; nothing is overwritten"), std::string::npos) << onImage.output;
    EXPECT_TRUE(SameBytes(ReadFile(image), {1, 2, 3}));

    const std::string folder = in.folder + "key";
    fs::create_directories(folder);
    // Lower case on purpose. DOS makes no difference between update.bat and UPDATE.BAT, so the
    // tool has to see the clash even where the host's file system tells the two apart.
    WriteFile(folder, "update.bat", {'x'});
    const ToolRun onFolder = in.Make({"--folder", in.image, folder});
    EXPECT_EQ(onFolder.exitCode, 1);
    EXPECT_NE(onFolder.output.find(folder + " already holds update.bat; nothing is overwritten"), std::string::npos)
        << onFolder.output;
    // The other files of the key, which clash with nothing, must not have been written either.
    EXPECT_EQ(Names(folder), std::vector<std::string>{"update.bat"});
}

TEST(QuorinMakeKeyTool, UsageErrors)
{
    const std::string usage = "usage: quorin-make-key --machine=PROFILE [OPTIONS] IMAGE OUTPUT";
    // The arguments "a", "b" and "x" in this test name no files made here, so these messages have
    // to come before any file is opened.
    const ToolRun noMachine = RunTool(QUORIN_KEY_TOOL, {"a", "b"});
    EXPECT_EQ(noMachine.exitCode, 2);
    EXPECT_EQ(noMachine.output,
              "quorin-make-key: --machine=PROFILE is needed\n(quorin-make-key --help lists the options)\n")
        << "one line and where to look, not the whole usage";
    const ToolRun oneFile = RunTool(QUORIN_KEY_TOOL, {"--machine=x", "a"});
    EXPECT_EQ(oneFile.exitCode, 2);
    EXPECT_EQ(oneFile.output.rfind("quorin-make-key: IMAGE and OUTPUT are needed, and nothing else\n", 0), 0u);
    const ToolRun unknown = RunTool(QUORIN_KEY_TOOL, {"--machine=x", "--swiches=/U", "a", "b"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_EQ(unknown.output.rfind("quorin-make-key: unknown option --swiches; did you mean --switches?\n", 0), 0u);
    // The value is given as a separate word, a form the tool does not take; it must say how to
    // write it instead of treating x.profile as a file argument.
    const ToolRun spaced = RunTool(QUORIN_KEY_TOOL, {"--machine", "x.profile", "a", "b"});
    EXPECT_EQ(spaced.exitCode, 2);
    EXPECT_EQ(spaced.output.rfind("quorin-make-key: --machine takes its value joined by '=': --machine=PROFILE\n", 0),
              0u)
        << spaced.output;
    const ToolRun size = RunTool(QUORIN_KEY_TOOL, {"--machine=x", "--size=2G", "a", "b"});
    EXPECT_EQ(size.exitCode, 2) << "a wrong argument, not a refused key";
    const ToolRun profile = RunTool(QUORIN_KEY_TOOL, {"--machine=none.profile", "a", "b"});
    EXPECT_EQ(profile.exitCode, 2) << profile.output;
    const ToolRun help = RunTool(QUORIN_KEY_TOOL, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind(usage, 0), 0u);
}

// mtools reads the key back: the partition table, the files and their bytes.
std::vector<uint8_t> FromKey(const std::string& image, const std::string& name, const std::string& folder)
{
    const std::string out = folder + "from-key-" + name;
    // 32256 is 63 * 512, the byte where the partition starts. The flag -n lets mcopy write over a
    // file from an earlier call without asking, which happens when 68ABC.BIN is read from a second
    // key. The paths stand in single quotes, so they must not contain one.
    const std::string command = "MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + image + "@@32256' ::" + name + " '" + out + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return ReadFile(out);
}

TEST(QuorinMakeKeyTool, WritesADiskImageWithOneFatPartition)
{
    const KeyInputs in;
    const std::string key = in.folder + "KEY.IMG";
    const ToolRun run = in.Make({"--password=" + in.password, in.image, key});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> disk = ReadFile(key);
    struct stat status = {};
    ASSERT_EQ(stat(key.c_str(), &status), 0);
    // umask can be read only by setting it, so it is set to 0 and put back at once. It belongs to
    // the whole process: a file created between the two calls would get too wide a mode.
    const mode_t mask = umask(0);
    umask(mask);
    // With a mask of 022, for example, the expected mode is 0644.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "as any file the user writes, not private";
    // 512 bytes a sector, 63 sectors a track and 16 heads make 516096 bytes, the same figures as
    // in the imgmount line below.
    const uint32_t cylinder = 512 * 63 * 16;
    // 6 * 516096 = 3096576 bytes. The test stops here on a wrong size, as the lines below read the
    // disk at fixed offsets.
    ASSERT_EQ(disk.size(), 6u * cylinder);  // the fewest DOSBox mounts as a hard disk
    // The signature that closes the first sector of a partitioned disk.
    EXPECT_EQ(disk[510], 0x55);
    EXPECT_EQ(disk[511], 0xAA);
    // The partition table starts at byte 446, and this is its first entry: the type is byte 4, the
    // first sector bytes 8 to 11 and the sector count bytes 12 to 15, low byte first.
    const uint8_t* entry = &disk[446];
    EXPECT_EQ(entry[4], 0x01);  // FAT12
    // The top byte is cast before the shift, so that a set high bit does not run into the sign of
    // an int.
    EXPECT_EQ(entry[8] | entry[9] << 8 | entry[10] << 16 | uint32_t(entry[11]) << 24, 63u);
    // The partition takes all sectors after the first track: 6 * 16 * 63 - 63 = 5985.
    EXPECT_EQ(entry[12] | entry[13] << 8 | entry[14] << 16 | uint32_t(entry[15]) << 24, 6u * 16 * 63 - 63);
    // The file system's own label, at byte 54 of the partition's first sector; it must agree with
    // the type in the table.
    EXPECT_EQ(std::string(disk.begin() + 63 * 512 + 54, disk.begin() + 63 * 512 + 59), "FAT12");
    EXPECT_NE(run.output.find("  in DOSBox: imgmount d " + key + " -size 512,63,16,6 -t hdd\n"), std::string::npos)
        << run.output;
    EXPECT_TRUE(SameBytes(FromKey(key, "68ABC.BIN", in.folder), BuildImage(*in.machine.image)));
    EXPECT_TRUE(SameBytes(FromKey(key, "QUORIN.COM", in.folder), FakeQuorin));
    EXPECT_TRUE(SameBytes(FromKey(key, "PW.BIN", in.folder), PasswordFileWithHeader("secret")));
    EXPECT_EQ(Text(FromKey(key, "UPDATE.BAT", in.folder)), UpdateBatch("/U /P PW.BIN"));
    // A folder with the same files lets the host's cksum work out what the list inside the disk
    // image should say.
    const std::string copies = in.folder + "copies";
    fs::create_directories(copies);
    WriteFile(copies, "QUORIN.COM", FakeQuorin);
    WriteFile(copies, "68ABC.BIN", BuildImage(*in.machine.image));
    WriteFile(copies, "PW.BIN", PasswordFileWithHeader("secret"));
    EXPECT_EQ(Text(FromKey(key, "QUORIN.CRC", in.folder)), CksumLines(copies, {"QUORIN.COM", "68ABC.BIN", "PW.BIN"}));

    const std::string small = in.folder + "SMALL.IMG";
    // 1 MB is a little over two cylinders, below the six a disk must have, so the tool raises the
    // size and says so.
    const ToolRun raised = in.Make({"--size=1M", in.image, small});
    ASSERT_EQ(raised.exitCode, 0) << raised.output;
    EXPECT_NE(raised.output.find("--size=1M raised to 6 cylinders, the fewest DOSBox mounts as a disk"),
              std::string::npos)
        << raised.output;
    EXPECT_EQ(ReadFile(small).size(), 6u * cylinder);

    const std::string large = in.folder + "LARGE.IMG";
    const ToolRun sized = in.Make({"--size=20M", in.image, large});
    ASSERT_EQ(sized.exitCode, 0) << sized.output;
    // 20971520 / 516096 is about 40.6, and it is rounded up, so the disk is never smaller than
    // asked for.
    EXPECT_EQ(ReadFile(large).size(), 41u * cylinder);  // 20 MB in whole cylinders
    EXPECT_TRUE(SameBytes(FromKey(large, "68ABC.BIN", in.folder), BuildImage(*in.machine.image)));
}

TEST(QuorinMakeKeyTool, PutsThisBuildsQuorinOnTheKey)
{
    const KeyInputs in;
    const std::string key = in.folder + "key";
    const ToolRun run = RunTool(QUORIN_KEY_TOOL, {"--machine=" + in.profile, "--folder", in.image, key});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<uint8_t> quorin = ReadFile(key + "/QUORIN.COM");
    ASSERT_GT(quorin.size(), 1000u);
    // 0xFF00 is 65536 - 256: DOS keeps the first 256 bytes of a .COM program's segment for its own
    // data.
    EXPECT_LE(quorin.size(), 0xFF00u);  // a .COM program in one segment
}

}  // namespace
