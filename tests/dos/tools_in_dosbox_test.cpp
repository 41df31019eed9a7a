// scripts/run-in-dosbox and the update key of quorin-make-key, run as a user runs them: the real
// QUORIN.COM in DOSBox with FWSIM.COM resident on the bundled 2 MB notebook with a setup password.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/run_record_format.h"
#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

// QUORIN_SOURCE_DIR has to be a string literal, as it is joined to the rest of the path by
// standing next to it.
const std::string Profile = QUORIN_SOURCE_DIR "/sim/profiles/notebook-2mb-password.profile";
// 2097152 bytes. Several expected texts below spell this number in decimal and have to change with
// it.
const uint32_t FlashSize = 0x200000;
// The area ends at 0x1E0000, below the header at 0x1FFFC0, so copying it from one image to another
// leaves the header alone.
const uint32_t LogoStart = 0x1C0000, LogoSize = 0x20000;  // the profile's region 4, kept by an update

// The running BIOS and the new image differ in version and seed and share everything else. The
// logo area therefore lies at the same offset in both, which Updated() depends on.
ImageSpec Bios(const std::string& version, uint32_t seed)
{
    ImageSpec spec;
    spec.size = FlashSize;
    // 0x200000 - 64 = 0x1FFFC0: the header fills the last 64 bytes of the flash.
    spec.headerOffset = FlashSize - 64;
    spec.family = "71BDE";
    spec.version = version;
    spec.seed = seed;
    spec.logo = {LogoStart, LogoSize};
    return spec;
}

// The script finds the programs in this build and builds nothing itself.
ToolRun RunScript(const std::vector<std::string>& arguments)
{
    // The 1 replaces a value already set in the caller's environment. Both variables stay set for
    // the rest of this test process and are inherited by the programs it starts.
    setenv("QUORIN_BUILD_DIR", QUORIN_BUILD_DIR, 1);
    setenv("QUORIN_NO_BUILD", "1", 1);
    return RunTool(QUORIN_SOURCE_DIR "/scripts/run-in-dosbox", arguments);
}

std::string Text(const std::string& path)
{
    // The bytes are kept as they are, with no line-end conversion, so a test can tell the \r\n
    // written under DOS from the plain \n of the script's own files.
    const std::vector<uint8_t> bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// The run record the key's UPDATE.BAT had Quorin write onto the key, field by field.
std::vector<std::string> KeyRecord(const std::string& out)
{
    const std::string copy = out + "/QUORIN.LOG";
    // mtools takes @@32256 as the byte offset of the file system inside the image: 63 sectors of
    // 512 bytes. -n overwrites an earlier copy without asking, and the single quotes let the path
    // hold spaces.
    const std::string command =
        "MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + out + "/KEY.IMG@@32256' ::QUORIN.LOG '" + copy + "' 2>/dev/null";
    // A failed copy, as when the key holds no QUORIN.LOG, gives an empty vector. Callers must
    // check the field count before they index the result.
    if (std::system(command.c_str()) != 0) return {};
    const std::string text = Text(copy);
    // Starting with one empty field means that n commas give n + 1 fields: "a,,b" becomes "a", ""
    // and "b", and an empty line gives one empty field.
    std::vector<std::string> fields(1);
    // Just the first line is split. Without a \r\n, find returns npos and substr takes the whole
    // text.
    for (char c : text.substr(0, text.find("\r\n"))) {
        if (c == ',') fields.emplace_back();
        else fields.back() += c;
    }
    return fields;
}

// Members are initialised in the order they are declared, so the folder has to come before the
// files written into it, and both images before the files made from them.
struct Notebook {
    // Tests append names straight to this path, so it has to end with a slash.
    std::string folder = FreshTestFolder();
    // Version 0F.0C is below the new image's 0F.10, so the tests run an upgrade.
    std::vector<uint8_t> running = BuildImage(Bios("0F.0C", 1));
    std::vector<uint8_t> image = BuildImage(Bios("0F.10", 2));
    std::string flash = WriteFile(folder, "running.bin", running);
    // The name has a space and is too long for DOS on purpose: --image must accept such a name,
    // while --file and --password must refuse it. Quorin itself sees the image as 71BDE.BIN.
    std::string imagePath = WriteFile(folder, "bios 0f10.bin", image);
    // This name fits 8.3 because the script passes it on to Quorin, as /P PW.BIN.
    std::string password = WriteFile(folder, "PW.BIN", PasswordFileWithHeader("fleet42"));
    // The update key of quorin-make-key for this notebook, with its image and password file.
    ToolRun MakeKey(const std::string& key) const
    {
        // The options come first, then the image, then the key to make. A failure shows in the
        // returned exit code alone, so callers check it before they use the key.
        return RunTool(QUORIN_KEY_TOOL,
                       {"--machine=" + Profile, "--flash=" + flash, "--password=" + password, imagePath, key});
    }
    // The update in DOSBox into `out`, its keys from the key script `name` holding `text`.
    ToolRun RunWithKeyScript(const std::string& name, const std::string& text, const std::string& out) const
    {
        // The text is written byte for byte, so the line numbers FWSIM reports are those of the
        // string in the test.
        const std::string keys = WriteFile(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
        // No --password is given, so a password has to come from the key script. No switch follows
        // OUTDIR either, and the script is still expected to run the update.
        return RunScript({"--machine=" + Profile, "--flash=" + flash, "--image=" + imagePath, "--keys=" + keys, out});
    }
    // The image with the running BIOS's logo area: what an update leaves in the flash.
    std::vector<uint8_t> Updated() const
    {
        // This local is the expected content and hides the member of the same name, which is a
        // path. It starts as the whole new image; then bytes 0x1C0000 to 0x1DFFFF are taken from
        // the running BIOS.
        std::vector<uint8_t> flash = image;
        std::copy(running.begin() + LogoStart, running.begin() + LogoStart + LogoSize, flash.begin() + LogoStart);
        return flash;
    }
};

// The plain successful run, checked from each side: what the screen showed, the files left in
// OUTDIR, the firmware calls logged by FWSIM, and the user's own input files.
TEST(RunInDosbox, UpdatesA2MbNotebookWithAPasswordFile)
{
    const Notebook notebook;
    const std::string out = notebook.folder + "out";
    // OUTDIR comes before the DOS switches. A switch in its place would be taken for the folder
    // and refused.
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--image=" + notebook.imagePath,
                                   "--password=" + notebook.password, out, "/U"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The script adds /P itself because of --password, and names the file without its host folder.
    EXPECT_NE(run.output.find("run-in-dosbox: QUORIN.COM /U /P PW.BIN (DOSBox, FWSIM.COM resident)\n"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("FWSIM: resident; flash 2097152 bytes"), std::string::npos) << run.output;
    // The leading \r puts the text at the start of the current console line. Version 0F.10 is
    // printed without its leading zero.
    EXPECT_NE(run.output.find("\rBIOS image was updated from 71BDE.BIN (F.10)\r\n"), std::string::npos) << run.output;
    EXPECT_EQ(Text(out + "/EXITCODE.TXT"), "exit code 0\n");
    // The comparison is with Updated() and not with the image, as the logo area has to survive the
    // update.
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.Updated()));
    const std::string log = Text(out + "/FWSIM.LOG");
    EXPECT_NE(log.find("int15 E822 ebx=00000006"), std::string::npos) << "the password was verified";
    // Interrupt 16h is the BIOS keyboard service, so a log without it shows that the password came
    // from the file and not from the prompt.
    EXPECT_EQ(log.find("int16"), std::string::npos) << "nobody was asked for a key";
    EXPECT_NE(Text(out + "/CONSOLE.TXT").find("Reading file..."), std::string::npos);
    // The user's files stay as they were.
    EXPECT_TRUE(SameBytes(ReadFile(notebook.flash), notebook.running));
    EXPECT_TRUE(SameBytes(ReadFile(notebook.imagePath), notebook.image));
}

// Without /P the password is asked at the console; the key script types it.
TEST(RunInDosbox, TypesThePasswordFromAKeyScript)
{
    const Notebook notebook;
    const std::string out = notebook.folder + "out";
    const ToolRun run = notebook.RunWithKeyScript(
        "keys.txt", "# the setup password, typed at the prompt\n\"fleet42\" Enter  # then Enter\n", out);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // One star is shown for each typed character: seven for "fleet42". The password itself does
    // not appear on this line.
    EXPECT_NE(run.output.find("Enter setup password: *******\r\n"), std::string::npos) << run.output;
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.Updated()));
}

// A power cycle ends the machine before Quorin can return an exit code, so the script has to
// notice it, end DOSBox and report it with a code of its own, 96.
TEST(RunInDosbox, EndsDosboxWhenTheFirmwareCyclesThePower)
{
    const Notebook notebook;
    const std::string out = notebook.folder + "out";
    // The timeout bounds the run, so that a power cycle nobody notices fails this test instead of
    // blocking it.
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--image=" + notebook.imagePath,
                                   "--password=" + notebook.password, out, "/U", "/C", "--timeout=120"});
    EXPECT_EQ(run.exitCode, 96) << run.output;
    EXPECT_EQ(Text(out + "/EXITCODE.TXT"), "no exit: the firmware cycled the power\n");
    const std::string log = Text(out + "/FWSIM.LOG");
    // Comparing everything from the last "power" to the end also proves that no firmware call was
    // logged after the cycle. With no "power" in the log, substr throws and the test fails.
    EXPECT_EQ(log.substr(log.rfind("power")), "power cycle\r\n");
    // The flash is saved although Quorin never returned, and the update was complete before the
    // power went.
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.Updated()));
}

TEST(RunInDosbox, StopsWithFwsimsReasonWhenItRefusesToLoad)
{
    const Notebook notebook;
    // A mailbox where FWSIM keeps the flash: the host build runs it, FWSIM does not.
    std::string text = Text(Profile) + "mailbox = yes\nmailbox_address = 0x02210000\n";
    // The changed profile goes into the test's folder, so the bundled one stays as it is. The two
    // added lines count as lines of their own because the bundled text ends with a newline.
    const std::string profile =
        WriteFile(notebook.folder, "mailbox.profile", std::vector<uint8_t>(text.begin(), text.end()));
    const std::string out = notebook.folder + "out";
    const ToolRun run = RunScript({"--machine=" + profile, "--flash=" + notebook.flash, "--image=" + notebook.imagePath,
                                   "--password=" + notebook.password, out});
    // 94 means that FWSIM refused to load, as opposed to a code that Quorin returned.
    EXPECT_EQ(run.exitCode, 94) << run.output;
    EXPECT_NE(run.output.find("FWSIM: the mailbox address lies in the simulator's flash stores\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(Text(out + "/EXITCODE.TXT"), "FWSIM refused to load; Quorin was not started\n");
    // The console file is made when Quorin runs, so its absence is the evidence that Quorin did
    // not.
    EXPECT_FALSE(FileExists(out + "/CONSOLE.TXT")) << "Quorin was started";
    // A flash file is left here too, and it must equal the running BIOS.
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.running));
}

// What the user is told when the run cannot go on: the key script that is missing, the flash that
// started erased, the user's own profile by its name.
TEST(RunInDosbox, NamesTheMendOfEachMistake)
{
    const Notebook notebook;
    const std::string typo = WriteFile(notebook.folder, "typo.profile", {'b', 'o', 'r', 'd', ' ', '=', ' ', '1', '\n'});
    struct Case {
        std::vector<std::string> arguments;
        int exitCode;
        std::string printed;
    };
    // Each row has an output folder of its own, because the script refuses one that is not empty.
    // The first row gives neither /U nor a key script, and has to end with 99 rather than wait
    // forever.
    const Case cases[] = {
        {{"--machine=" + Profile, "--flash=" + notebook.flash, "--image=" + notebook.imagePath,
          "--password=" + notebook.password, notebook.folder + "o1", "/P", "PW.BIN"},
         99,
         "Quorin waited for a key and none came: give the keys with --keys=FILE"},
        {{"--machine=" + Profile, "--image=" + notebook.imagePath, notebook.folder + "o2"},
         2,
         "the flash started erased, as no --flash was given"},
        {{"--machine=" + typo, notebook.folder + "o3"}, 2, "run-in-dosbox: " + typo + ":1: unknown key \"bord\""},
    };
    for (const Case& c : cases) {
        // A failure inside the loop then prints the arguments of the row it belongs to.
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunScript(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
    }
}

// Switches and file names end up in a DOS command line, where a character such as > would redirect
// output. They have to be refused, not quoted.
TEST(RunInDosbox, RefusesWhatCouldChangeTheBatchFile)
{
    const Notebook notebook;
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
    };
    // The row with the bare folder uses the notebook's own, which already holds its files and so
    // is not empty. In the last two rows a switch stands where OUTDIR belongs.
    const Case cases[] = {
        {{notebook.folder + "o1", "/U", ">", "X"}, "the switch \">\" holds a character"},
        {{notebook.folder + "o2", "/U&&X"}, "the switch \"/U&&X\" holds a character"},
        {{"--image-name=../X.BIN", "--image=" + notebook.imagePath, notebook.folder + "o3"}, "is no 8.3 name"},
        {{"--file=" + notebook.imagePath, notebook.folder + "o4"}, "bios 0f10.bin is no 8.3 name"},
        {{"--password=" + notebook.imagePath, notebook.folder + "o5"}, "the password file's name bios 0f10.bin is no"},
        {{"--machine=" + notebook.folder + "none.profile", notebook.folder + "o6"}, "cannot read the profile"},
        {{notebook.folder, "/U"}, "exists and is not an empty folder"},
        {{"/U", notebook.folder + "o7"}, "OUTDIR /U looks like a switch"},
        {{"/?"}, "OUTDIR /? looks like a switch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunScript(c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
    }
}

// Wrong input is refused before DOSBox starts, with exit code 2 and its mend, and leaves no OUTDIR.
TEST(RunInDosbox, RefusesWrongInputBeforeTheRun)
{
    const Notebook notebook;
    // A short name for the folder, not a copy.
    const std::string& in = notebook.folder;
    const std::string comments = WriteFile(in, "comments.profile", {'#', ' ', 'n', 'o', 'n', 'e', '\n', '\n'});
    const std::string empty = WriteFile(in, "EMPTY.BIN", {});
    const std::string key = in + "KEY.IMG";
    // The two rows with --key need a readable key. Without this stop they could fail with a
    // message about the key itself and hide the cause.
    ASSERT_EQ(notebook.MakeKey(key).exitCode, 0);
    const std::string machine = "--machine=" + Profile;
    struct Case {
        std::vector<std::string> arguments;
        std::string printed;
        // Left empty in the first row, whose path lies below an ordinary file and so cannot come
        // to exist. "-u" is relative to the current folder.
        std::string notMade;  // a folder the run must not leave
    };
    // PW.BIN is a file, so making a folder below it fails with the system's "Not a directory". The
    // other rows each hold one mistake, and the expected text names the option, switch or file to
    // change.
    const Case cases[] = {
        {{machine, in + "PW.BIN/out"}, "cannot make OUTDIR " + in + "PW.BIN/out: Not a directory", ""},
        {{machine, "--key=" + key, in + "o1", "/U", "/F"},
         "the key's UPDATE.BAT runs Quorin with the key's own switches, so \"/U /F\" would not be used",
         in + "o1"},
        {{machine, "--key=" + key, "--image=" + notebook.imagePath, in + "o2"},
         "--image is not used with --key: the key holds its own image",
         in + "o2"},
        {{machine, "-u", in + "o3"}, "OUTDIR -u looks like a switch: give the output folder first", "-u"},
        {{"--machine", Profile, in + "o4"}, "--machine takes its value joined by '=': --machine=PROFILE", in + "o4"},
        {{"--flash=" + notebook.flash, "--flash=" + notebook.flash, in + "o5"}, "--flash is given twice", in + "o5"},
        {{"--machne=" + Profile, in + "o6"}, "unknown option --machne=", in + "o6"},
        {{"--machine=" + comments, in + "o7"}, comments + ": holds only comments and blank lines", in + "o7"},
        {{machine, "--flash=" + empty, "--image=" + notebook.imagePath, in + "o8"},
         "the flash file " + empty + " holds 0 bytes; flash_size in " + Profile + " is 2097152",
         in + "o8"},
        {{machine, "--flash=" + notebook.imagePath + "x", in + "o9"},
         "cannot read the running BIOS " + notebook.imagePath + "x: No such file or directory",
         in + "o9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRun run = RunScript(c.arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        // A started run prints this text, as the first test expects. The two have to be changed
        // together, or this check no longer tells anything.
        EXPECT_EQ(run.output.find("DOSBox, FWSIM.COM resident"), std::string::npos) << "DOSBox was started";
        if (!c.notMade.empty()) {
            EXPECT_FALSE(std::filesystem::exists(c.notMade)) << c.notMade;
        }
    }
}

// FWSIM's refusal names the user's own files, on the screen and in OUTDIR/FWSIM.TXT.
TEST(RunInDosbox, FwsimsRefusalNamesTheUsersFiles)
{
    const Notebook notebook;
    const std::string out = notebook.folder + "out";
    const ToolRun run = notebook.RunWithKeyScript(
        "my keys.txt", "F10\n\"fleet#42\" Enter # a '#' inside quotes is typed\nEsc F1O\n", out);
    EXPECT_EQ(run.exitCode, 94) << run.output;
    // The message has to give the path the user typed, with its space, and not a name used inside
    // the run.
    const std::string said = "FWSIM: " + notebook.folder + "my keys.txt line 3: unknown key name: F1O";
    EXPECT_NE(run.output.find(said + "\n"), std::string::npos) << run.output;
    // FWSIM.TXT holds this message and nothing else, with the DOS line end; on the screen it ends
    // with \n.
    EXPECT_EQ(Text(out + "/FWSIM.TXT"), said + "\r\n");
}

// A result either is whole or is not there: a full disk or a file-size limit ends with exit code 92,
// names the file and the system's reason, and leaves none of the run's files.
TEST(RunInDosbox, KeepsNoneOfTheRunsFilesWhenOneCannotBeWritten)
{
    const Notebook notebook;
    // With sh -c, the first argument after the command text becomes $0, here the script's path.
    // The file names stand in single quotes because "bios 0f10.bin" holds a space.
    const std::string run = "\"$0\" --machine=" + Profile + " --flash='" + notebook.flash + "' --image='" +
                            notebook.imagePath + "' --password='" + notebook.password + "' ";
    // RunScript is not used in this test, as a shell has to set the limits first, so the same two
    // variables are set here.
    setenv("QUORIN_BUILD_DIR", QUORIN_BUILD_DIR, 1);
    setenv("QUORIN_NO_BUILD", "1", 1);
    const std::string script = QUORIN_SOURCE_DIR "/scripts/run-in-dosbox";
    // 1 MB of the shell's 512-byte blocks: the 2 MB flash cannot be copied for the run.
    const ToolRun limited = RunTool("sh", {"-c", "ulimit -f 2048; " + run + "'" + notebook.folder + "o1'", script});
    EXPECT_EQ(limited.exitCode, 92) << limited.output;
    EXPECT_NE(limited.output.find("cannot write the running BIOS into "), std::string::npos) << limited.output;
    EXPECT_NE(limited.output.find("File too large"), std::string::npos) << limited.output;
    // Even the folder must be gone, so that nobody takes it for the result of a run.
    EXPECT_FALSE(std::filesystem::exists(notebook.folder + "o1"));

    // A trial mount decides whether the second half can run. unshare -rm gives the command its own
    // user and mount namespaces, so no real root is needed and the mount vanishes with the
    // command.
    if (std::system("unshare -rm sh -c 'mount -t tmpfs -o size=64k none /mnt' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: the file-size limit above stands for a full disk";
    const std::string disk = notebook.folder + "disk";
    // The folder is the mount point and must exist before the shell starts.
    std::filesystem::create_directories(disk);
    // 600 KB: the run's console and log fit, its 2 MB flash does not.
    const ToolRun full = RunTool("unshare", {"-rm", "sh", "-c",
                                             "mount -t tmpfs -o size=600k none \"$1\" && " + run +
                                                 "\"$1/out\" /U; echo \"exit code $?\"; ls -A \"$1\"",
                                             script, disk});
    // The reason is the system's text for a full disk, and the path is the one the user gave as
    // OUTDIR, not a temporary one.
    EXPECT_NE(full.output.find("run-in-dosbox: cannot write " + disk +
                               "/out/FLASH.BIN: No space left on device; "
                               "nothing of the run is kept in " +
                               disk + "/out\n"),
              std::string::npos)
        << full.output;
    // The update itself went well, so its own result is reported beside the script's 92.
    EXPECT_NE(full.output.find("run-in-dosbox: the run itself ended: exit code 0\n"), std::string::npos) << full.output;
    // The listing comes from the same shell, as the mount cannot be seen outside it. It is printed
    // after the exit code, so a leftover folder would make the tail "exit code 92\nout\n" and fail
    // the comparison.
    EXPECT_EQ(full.output.substr(full.output.rfind("exit code ")), "exit code 92\n") << "the disk holds nothing after";
}

// The key image as DOSBox mounts it: its batch file updates the notebook with the key's password file.
TEST(UpdateKey, UpdatesTheNotebookFromItsDiskImage)
{
    const Notebook notebook;
    const std::string key = notebook.folder + "KEY.IMG";
    const ToolRun made = notebook.MakeKey(key);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    // The key holds the image under its family name, not under the name of the user's file.
    EXPECT_NE(made.output.find("  71BDE.BIN      2097152 bytes\n"), std::string::npos) << made.output;

    const std::string out = notebook.folder + "out";
    // Neither an image nor a password is given: both have to come from the key.
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--key=" + key, out});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\rBIOS image was updated from 71BDE.BIN (F.10)\r\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("UPDATE: Quorin ended with exit code 0.\r\n"), std::string::npos) << run.output;
    // With a key it is UPDATE.BAT that starts Quorin, so the code is the one the batch file
    // reports, and the text says so.
    EXPECT_EQ(Text(out + "/EXITCODE.TXT"), "exit code 0 (said by UPDATE.BAT)\n");
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.Updated()));
    // The record is read from the copy of the key in OUTDIR, which is the one the run wrote to.
    const std::vector<std::string> record = KeyRecord(out);
    ASSERT_EQ(record.size(), size_t(RunRecordFieldCount)) << "no run record on the key";
    // Joining the four fields lets one failure show them all. The "-" stands where a refused run
    // has its reason.
    EXPECT_EQ(record[FieldImage] + " " + record[FieldOutcome] + " " + record[FieldReason] + " " + record[FieldExit],
              "71BDE.BIN updated - 0");
    // The collector reads the record out of the key's image itself.
    const ToolRun fleet = RunTool(QUORIN_FLEET_TOOL, {out + "/KEY.IMG"});
    EXPECT_EQ(fleet.exitCode, 0) << fleet.output;
    EXPECT_NE(fleet.output.find("quorin-fleet: 1 record in 1 file:"), std::string::npos) << fleet.output;
    EXPECT_NE(fleet.output.find("No machine needs a hand."), std::string::npos) << fleet.output;
}

// One byte of the image flipped on the key after it was made, as a bad sector or a cut copy leaves
// it: every header check passes, so only the key's checksum list can tell. Nothing is written.
TEST(UpdateKey, RefusesAnImageDamagedOnTheKey)
{
    const Notebook notebook;
    const std::string key = notebook.folder + "KEY.IMG";
    const ToolRun made = notebook.MakeKey(key);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    std::vector<uint8_t> disk = ReadFile(key);
    // The 64 bytes from offset 0x100000 of the image serve as the search pattern, since the place
    // of the file on the key is not known to the test.
    const auto middle = notebook.image.begin() + FlashSize / 2;
    const auto at = std::search(disk.begin(), disk.end(), middle, middle + 64);
    // This must stop the test when nothing is found, as the end iterator cannot be dereferenced by
    // the flip that follows.
    ASSERT_NE(at, disk.end()) << "the image's bytes are not on the key";
    *at ^= 0x01;
    // Writing under the same name replaces the key, so `key` now names the damaged one.
    WriteFile(notebook.folder, "KEY.IMG", disk);

    const std::string out = notebook.folder + "out";
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--key=" + key, out});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("The file on the disk is damaged.\r\nCopy it to the disk again.\r\n"
                              "UPDATE: Quorin ended with exit code 1.\r\n"),
              std::string::npos)
        << run.output;
    // The refusal has to come before the first write, so the flash still equals the running BIOS
    // in full.
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.running));
    const std::vector<std::string> record = KeyRecord(out);
    ASSERT_EQ(record.size(), size_t(RunRecordFieldCount)) << "no run record on the key";
    EXPECT_EQ(record[FieldImage] + " " + record[FieldOutcome] + " " + record[FieldReason] + " " + record[FieldExit],
              "71BDE.BIN refused file-damaged 1");
    const ToolRun fleet = RunTool(QUORIN_FLEET_TOOL, {out + "/KEY.IMG"});
    // The collector ends with 1 when a machine needs attention; after the successful update above
    // it ends with 0.
    EXPECT_EQ(fleet.exitCode, 1) << fleet.output;
    // The place is given as a path into the image, followed by the line number in the log.
    EXPECT_NE(fleet.output.find("/KEY.IMG/QUORIN.LOG:1: "), std::string::npos) << fleet.output;
    EXPECT_NE(fleet.output.find("file-damaged the file does not match the key's checksum list"), std::string::npos)
        << fleet.output;
}

// The key named is the key tested, also when the current folder holds another KEY.IMG: DOSBox looks
// for a disk image in its own current folder first.
TEST(UpdateKey, TheKeyNamedIsTheKeyMountedWhateverTheCurrentFolderHolds)
{
    const Notebook notebook;
    // The decoy carries a password this notebook does not accept. If it were mounted in place of
    // the named key, the run would end with 1 and leave the flash unchanged.
    const std::string wrong = WriteFile(notebook.folder, "OTHER.BIN", PasswordFileWithHeader("fleet43"));
    const std::string here = notebook.folder + "here/";
    std::filesystem::create_directories(here);
    const ToolRun decoy =
        RunTool(QUORIN_KEY_TOOL, {"--machine=" + Profile, "--password=" + wrong, notebook.imagePath, here + "KEY.IMG"});
    ASSERT_EQ(decoy.exitCode, 0) << decoy.output;
    const std::string key = notebook.folder + "KEYF.IMG";
    const ToolRun made = notebook.MakeKey(key);
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::filesystem::path previous = std::filesystem::current_path();
    // The current folder belongs to the whole process, so it is put back right after the run,
    // before any check and before other tests use relative paths.
    std::filesystem::current_path(here);
    // "out" is relative on purpose, so the results have to land in the decoy's folder, where the
    // last check reads them.
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--key=" + key, "out"});
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(SameBytes(ReadFile(here + "out/FLASH.BIN"), notebook.Updated()));
}

// A key for another notebook's password: the batch file says Quorin ended with exit code 1.
TEST(UpdateKey, ItsBatchFileSaysWhenQuorinRefuses)
{
    const Notebook notebook;
    const std::string wrong = WriteFile(notebook.folder, "OTHER.BIN", PasswordFileWithHeader("fleet43"));
    const std::string key = notebook.folder + "key";
    // --folder makes the key as a plain folder instead of a disk image, so this test also covers
    // --key with a folder.
    const ToolRun made =
        RunTool(QUORIN_KEY_TOOL, {"--machine=" + Profile, "--password=" + wrong, "--folder", notebook.imagePath, key});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    const std::string out = notebook.folder + "out";
    const ToolRun run = RunScript({"--machine=" + Profile, "--flash=" + notebook.flash, "--key=" + key, out});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    // The two lines are matched as one text, so nothing may be printed between Quorin's error and
    // the batch file's report.
    EXPECT_NE(run.output.find("Error: invalid password in file\r\nUPDATE: Quorin ended with exit code 1.\r\n"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(SameBytes(ReadFile(out + "/FLASH.BIN"), notebook.running));
}

}  // namespace
