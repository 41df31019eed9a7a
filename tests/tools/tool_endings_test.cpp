// How the companion programs end when something is wrong: a wrong input is refused before the work
// with its mend, a write that fails (a file-size limit, a full disk, a stop) leaves no part of any
// output and no temporary file, and every tool says which file and the system's reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/host/profile_file.h"
#include "sim/key_script.h"
#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

namespace fs = std::filesystem;

const std::string Demo = QUORIN_SOURCE_DIR "/scripts/demo";
const std::string FleetScript = QUORIN_SOURCE_DIR "/scripts/fleet";

// A user's folder: the notebook's profile, its running BIOS, the new image, a password file, and
// a private TMPDIR, so that what a tool leaves there shows.
struct Desk {
    std::string folder = FreshTestFolder();
    std::string tmp = folder + "tmp";
    std::string profile = Write("notebook.profile", "flash_size = 0x20000\n");
    std::string flash = WriteFile(folder, "FLASH.BIN", BuildImage(Bios("0F.10", 1)));
    std::string image = WriteFile(folder, "68ABC.BIN", BuildImage(Bios("0F.20", 2)));
    std::string password = WriteFile(folder, "PW.BIN", PasswordFileWithHeader("secret"));

    Desk() { fs::create_directories(tmp); }

    static ImageSpec Bios(const std::string& version, uint32_t seed)
    {
        ImageSpec spec;
        spec.size = 0x20000;
        spec.headerOffset = spec.size - 64;
        spec.version = version;
        spec.seed = seed;
        return spec;
    }

    std::string Write(const std::string& name, const std::string& text) const
    {
        return WriteFile(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // "IN/" in an argument stands for the folder.
    std::vector<std::string> Expand(std::vector<std::string> arguments) const
    {
        for (std::string& argument : arguments)
            for (size_t at; (at = argument.find("IN/")) != std::string::npos;) argument.replace(at, 3, folder);
        return arguments;
    }

    // The program run with TMPDIR here and the shell's `limits` (such as "ulimit -f 100") first.
    ToolRun Run(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& limits = "") const
    {
        std::vector<std::string> shell = {"-c", limits + (limits.empty() ? "" : "; ") + "exec env TMPDIR=\"$0\" \"$@\"",
                                          tmp, program};
        for (const std::string& argument : Expand(arguments)) shell.push_back(argument);
        return RunTool("sh", shell);
    }

    // Files the tools may have left: anything in TMPDIR, and any name with ".part-" in the folder.
    std::vector<std::string> LeftBehind() const
    {
        std::vector<std::string> left;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tmp))
            left.push_back(entry.path().string());
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.path().filename().string().find(".part-") != std::string::npos)
                left.push_back(entry.path().string());
        return left;
    }
};

struct Row {
    Row(const char* what, std::string program, std::vector<std::string> arguments, int exitCode, std::string printed,
        std::vector<std::string> notThere = {})
        : what(what), program(program), arguments(arguments), exitCode(exitCode), printed(printed), notThere(notThere)
    {
    }
    const char* what;
    std::string program;
    std::vector<std::string> arguments;  // "IN/" stands for the user's folder
    int exitCode;
    std::string printed;                // words the run must print
    std::vector<std::string> notThere;  // files of the folder that must not exist afterwards
};

// The rows every tool shares: the refusal names the mend, and nothing of an output is there.
void CheckRows(const Desk& desk, const std::vector<Row>& rows, const std::string& limits = "")
{
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const ToolRun run = desk.Run(row.program, row.arguments, limits);
        EXPECT_EQ(run.exitCode, row.exitCode) << run.output;
        EXPECT_NE(run.output.find(desk.Expand({row.printed})[0]), std::string::npos) << run.output;
        for (const std::string& name : row.notThere) EXPECT_FALSE(FileExists(desk.folder + name)) << name;
        EXPECT_EQ(desk.LeftBehind(), std::vector<std::string>{});
    }
}

TEST(ToolEndings, WrongInputIsRefusedBeforeTheWorkWithItsMend)
{
    const Desk desk;
    const std::string comments = desk.Write("comments.profile", "# a profile of comments alone\n\n   # is none\n");
    desk.Write("EMPTY.BIN", "");
    desk.Write("typo.profile", "flash_size = 0x20000\nkeys = \"ab#cd\" Enter F1O\n");
    const std::vector<uint8_t> earlier = {'k', 'e', 'p', 't'};
    WriteFile(desk.folder, "OLD.BIN", earlier);
    const std::string key = "--machine=IN/notebook.profile";
    const std::vector<Row> rows = {
        {"an existing output is kept", QUORIN_IMAGE_TOOL, {"IN/OLD.BIN"}, 1, "IN/OLD.BIN exists; --force replaces it"},
        {"an option twice",
         QUORIN_KEY_TOOL,
         {key, "--switches=/U", "--switches=/X", "IN/68ABC.BIN", "IN/K.IMG"},
         2,
         "quorin-make-key: --switches is given twice: give it once\n(quorin-make-key --help lists the options)",
         {"K.IMG"}},
        {"an option twice",
         QUORIN_INSPECT_TOOL,
         {key, "--flash=IN/FLASH.BIN", "--flash=IN/68ABC.BIN", "IN/68ABC.BIN"},
         2,
         "quorin-inspect: --flash is given twice: give it once"},
        {"an option twice", QUORIN_FLEET_TOOL, {"--csv", "--csv", "IN/"}, 2, "--csv is given twice"},
        {"a value not joined",
         QUORIN_KEY_TOOL,
         {"--machine", "IN/notebook.profile", "IN/68ABC.BIN", "IN/K.IMG"},
         2,
         "--machine takes its value joined by '=': --machine=PROFILE",
         {"K.IMG"}},
        {"a misspelt option",
         QUORIN_PASSWORD_TOOL,
         {"--forse", "IN/P.BIN", "x"},
         2,
         "unknown option --forse; did you mean --force?",
         {"P.BIN"}},
        {"a missing image",
         QUORIN_KEY_TOOL,
         {key, "IN/none.bin", "IN/K.IMG"},
         2,
         "quorin-make-key: the image IN/none.bin cannot be read: No such file or directory",
         {"K.IMG"}},
        {"a missing image",
         QUORIN_INSPECT_TOOL,
         {key, "IN/none.bin"},
         2,
         "quorin-inspect: the image IN/none.bin cannot be read: No such file or directory"},
        {"an empty flash file",
         QUORIN_INSPECT_TOOL,
         {key, "--flash=IN/EMPTY.BIN", "IN/68ABC.BIN"},
         2,
         "quorin-inspect: the flash file IN/EMPTY.BIN holds 0 bytes; flash_size in IN/notebook.profile is 131072"},
        {"a flash file of another size",
         QUORIN_KEY_TOOL,
         {key, "--flash=IN/PW.BIN", "IN/68ABC.BIN", "IN/K.IMG"},
         2,
         "the flash file IN/PW.BIN holds ",
         {"K.IMG"}},
        {"a profile of comments",
         QUORIN_HOST_PROGRAM,
         {"--machine=" + comments, "/U"},
         2,
         comments + ": holds only comments and blank lines: a profile describes the notebook in key = value lines"},
        {"a profile of comments",
         QUORIN_KEY_TOOL,
         {"--machine=" + comments, "IN/68ABC.BIN", "IN/K.IMG"},
         2,
         "holds only comments and blank lines",
         {"K.IMG"}},
        {"a key name refused",
         QUORIN_INSPECT_TOOL,
         {"--machine=IN/typo.profile", "IN/68ABC.BIN"},
         2,
         "quorin-inspect: IN/typo.profile:2: unknown key name: F1O"},
        {"the demo's help", Demo, {"--help"}, 0, "scripts/demo --dosbox [SWITCHES...]"},
        {"a misspelt demo option", Demo, {"--dosbx"}, 2, "demo: unknown option --dosbx"},
        {"a demo option after the switches",
         Demo,
         {"/u", "--dosbox"},
         2,
         "--dosbox comes first, before Quorin's switches"},
    };
    CheckRows(desk, rows);
    EXPECT_TRUE(SameBytes(ReadFile(desk.folder + "OLD.BIN"), earlier));
    const ToolRun forced = desk.Run(QUORIN_IMAGE_TOOL, {"--force", "--size=0x20000", "IN/OLD.BIN"});
    EXPECT_EQ(forced.exitCode, 0) << forced.output;
    EXPECT_EQ(ReadFile(desk.folder + "OLD.BIN").size(), 0x20000u);
}

// Read as the profile's keys are read: a '#' inside quotes is typed, one outside starts a comment.
TEST(ToolEndings, AHashInsideQuotesIsAKeyAndOutsideAComment)
{
    const Desk desk;
    const std::string profile = desk.Write("keys.profile", "keys = \"ab#cd\" Enter # then the program goes on\n");
    MachineProfile parsed;
    std::string error;
    ASSERT_TRUE(LoadProfileFile(profile, parsed, error)) << error;
    ASSERT_EQ(parsed.keyCount, 6);
    EXPECT_EQ(parsed.keys[2].code, CharacterKey('#'));
    EXPECT_EQ(parsed.keys[5].code, 0x1C0D);
}

// A file-size limit below the output's size: the write fails with "File too large" and no part of
// the output, and no temporary file, is left.
TEST(ToolEndings, AFileSizeLimitLeavesNoPartOfAnOutput)
{
    const Desk desk;
    const std::string key = "--machine=IN/notebook.profile";
    const std::vector<Row> rows = {
        {"the image",
         QUORIN_IMAGE_TOOL,
         {"IN/NEW.BIN"},
         1,
         "quorin-make-image: cannot write IN/NEW.BIN: File too large",
         {"NEW.BIN"}},
        {"the key", QUORIN_KEY_TOOL, {key, "IN/68ABC.BIN", "IN/KEY.IMG"}, 1, "cannot write IN/KEY.IMG", {"KEY.IMG"}},
        {"the key's dry run",
         QUORIN_KEY_TOOL,
         {key, "--flash=IN/FLASH.BIN", "--folder", "IN/68ABC.BIN", "IN/KEY"},
         1,
         "File too large",
         {"KEY"}},
        {"the key's folder",
         QUORIN_KEY_TOOL,
         {key, "--folder", "IN/68ABC.BIN", "IN/KEY"},
         1,
         "cannot write IN/KEY/68ABC.BIN: File too large",
         {"KEY"}},
    };
    // 64 KB: QUORIN.COM fits, a 128 KB image does not.
    CheckRows(desk, rows, "ulimit -f 128");
}

// A folder with a small file system of its own: a tmpfs in a mount namespace of the test's own,
// where the system lets a test make one.
bool CanMountATmpfs()
{
    return std::system("unshare -rm sh -c 'mount -t tmpfs -o size=64k none /mnt' >/dev/null 2>&1") == 0;
}

// Runs `command` with a tmpfs of `size` mounted at `where`, and lists what is there afterwards.
ToolRun WithSmallDisk(const std::string& where, const std::string& size, const std::string& command)
{
    return RunTool("unshare", {"-rm", "sh", "-c",
                               "mount -t tmpfs -o size=" + size + " none \"$0\" || exit 90; " + command +
                                   "; echo \"exit code $?\"; cd \"$0\" && ls -A",
                               where});
}

TEST(ToolEndings, AFullDiskLeavesNoPartOfAnOutput)
{
    if (!CanMountATmpfs()) GTEST_SKIP() << "no tmpfs can be mounted here; the file-size limit test covers the writes";
    const Desk desk;
    const std::string disk = desk.folder + "disk";
    fs::create_directories(disk);
    struct Case {
        const char* what;
        std::string where;  // the tmpfs
        std::string size;
        std::string command;  // run in the user's folder
        std::string printed;  // ends with the exit code; nothing is left on the tmpfs after it
    };
    const std::string in = "cd " + desk.folder + " && TMPDIR=" + desk.tmp + " ";
    const std::string key = in + QUORIN_KEY_TOOL + " --machine=notebook.profile --flash=FLASH.BIN ";
    const Case cases[] = {
        // The key's files once went through copies in the temporary folder, cut short when it was full.
        {"a temporary folder with room for the dry run's copies alone", desk.tmp, "600k", key + "68ABC.BIN KEY1.IMG",
         "exit code 0\n"},
        {"a temporary folder too small for the dry run", desk.tmp, "64k", key + "68ABC.BIN KEY2.IMG",
         "cannot write " + desk.tmp + "/quorin-inspect-"},
        {"a disk too small for the key", disk, "100k", key + "68ABC.BIN disk/KEY.IMG",
         "quorin-make-key: cannot write disk/KEY.IMG: mcopy could not copy "},
        {"a disk too small for the image", disk, "600k", in + QUORIN_IMAGE_TOOL + " --size=1M disk/NEW.BIN",
         "quorin-make-image: cannot write disk/NEW.BIN: No space left on device\nexit code 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = WithSmallDisk(c.where, c.size, c.command);
        EXPECT_NE(run.output.find(c.printed), std::string::npos) << run.output;
        const size_t end = run.output.find("exit code ");
        ASSERT_NE(end, std::string::npos) << run.output;
        EXPECT_EQ(run.output.substr(end), c.printed == "exit code 0\n" ? "exit code 0\n" : "exit code 1\n");
    }
    EXPECT_FALSE(FileExists(desk.folder + "KEY2.IMG"));
    // The key written beside a small temporary folder is whole: its image reads back from it.
    const std::string back = desk.folder + "back.bin";
    const std::string copy =
        "MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + desk.folder + "KEY1.IMG@@32256' ::68ABC.BIN '" + back + "'";
    ASSERT_EQ(std::system(copy.c_str()), 0);
    EXPECT_TRUE(SameBytes(ReadFile(back), ReadFile(desk.image)));
    EXPECT_EQ(desk.LeftBehind(), std::vector<std::string>{});
}

// Stopped by a signal at any moment of its work, a tool leaves neither its output nor any part of it.
TEST(ToolEndings, AStopLeavesNoTemporaryFileAndNoOutput)
{
    const Desk desk;
    const std::string image = desk.folder + "68ABC.BIN";
    for (int signal : {SIGINT, SIGTERM}) {
        // The whole key takes about 150 ms here: every 8 ms of it, and one stop after it.
        for (int ms = 0; ms <= 240; ms += 8) {
            SCOPED_TRACE(std::to_string(signal) + " after " + std::to_string(ms) + " ms");
            const std::string output = desk.folder + "K" + std::to_string(signal) + "_" + std::to_string(ms) + ".IMG";
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                setenv("TMPDIR", desk.tmp.c_str(), 1);
                freopen("/dev/null", "w", stdout);
                execl(QUORIN_KEY_TOOL, QUORIN_KEY_TOOL, ("--machine=" + desk.profile).c_str(),
                      ("--flash=" + desk.flash).c_str(), image.c_str(), output.c_str(), (char*)nullptr);
                _exit(127);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            kill(child, signal);
            int status = 0;
            waitpid(child, &status, 0);
            // Stopped, the key is not there, or whole when the stop came after it was in place.
            if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), signal);
            else EXPECT_EQ(WEXITSTATUS(status), 0);
            if (FileExists(output)) {
                const std::string back = desk.folder + "back.bin";
                const std::string copy =
                    "MTOOLS_SKIP_CHECK=1 mcopy -n -i '" + output + "@@32256' ::68ABC.BIN '" + back + "'";
                ASSERT_EQ(std::system(copy.c_str()), 0);
                EXPECT_TRUE(SameBytes(ReadFile(back), ReadFile(image)));
            }
            EXPECT_EQ(desk.LeftBehind(), std::vector<std::string>{});
        }
    }
}

// What the system says of a file is what the tool says: "Permission denied" is not "no such file".
TEST(ToolEndings, AnUnreadableInputIsNamedWithTheSystemsReason)
{
    const Desk desk;
    ASSERT_EQ(chmod(desk.image.c_str(), 0), 0);
    // Root reads every file: the tools then run as nobody.
    std::vector<std::string> as;
    if (geteuid() == 0) as = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    for (const std::string& tool : {std::string(QUORIN_KEY_TOOL), std::string(QUORIN_INSPECT_TOOL)}) {
        SCOPED_TRACE(tool);
        std::vector<std::string> arguments = as;
        arguments.insert(arguments.end(), {tool, "--machine=IN/notebook.profile", "IN/68ABC.BIN"});
        if (tool == QUORIN_KEY_TOOL) arguments.push_back("IN/KEY.IMG");
        const ToolRun run =
            desk.Run(as.empty() ? tool : "setpriv",
                     as.empty() ? std::vector<std::string>(arguments.begin() + 1, arguments.end()) : arguments);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_NE(run.output.find("the image " + desk.image + " cannot be read: Permission denied"), std::string::npos)
            << run.output;
    }
    chmod(desk.image.c_str(), 0644);
}

// A wrapper says it builds only when it does: built already, it says nothing of it.
TEST(ToolEndings, AWrapperSaysNothingOfABuildWhenNothingIsBuilt)
{
    setenv("QUORIN_BUILD_DIR", QUORIN_BUILD_DIR, 1);
    const ToolRun run = RunTool(FleetScript, {"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.rfind("usage: quorin-fleet", 0), 0u) << run.output;
    EXPECT_EQ(run.output.find("Building"), std::string::npos) << run.output;
}

}  // namespace
