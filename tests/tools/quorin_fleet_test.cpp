// quorin-fleet run as IT staff run it, over a share of emptied keys generated here: the kept
// summaries in each form, the exit codes, the lines it cannot read and the files it reads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"

namespace {

namespace fs = std::filesystem;

struct FleetRun {
    const char* board;
    const char* imageVersion;
    const char* outcome;
    int reason;
};

// One record per run, in the form Quorin appends it; the minute tells the runs apart.
std::string Records(const std::vector<FleetRun>& runs)
{
    std::string text;
    int minute = 0;
    for (const FleetRun& run : runs) {
        char time[16];
        std::snprintf(time, sizeof time, "07:%02d:00", minute++ % 60);
        const bool updated = std::string(run.outcome) == "updated";
        text += std::string("Q1,2026-12-18,") + time + "," + run.board + ",1024,block,/U /C," + run.board +
                "C.BIN,0F.08," + run.imageVersion + "," + run.outcome + "," + std::to_string(run.reason) + "," +
                (std::string(run.outcome) == "refused" ? "0" : "1") + "," + (updated ? "0" : "1") + "\r\n";
    }
    return text;
}

std::string Write(const std::string& folder, const std::string& name, const std::string& text)
{
    fs::create_directories(fs::path(folder + name).parent_path());
    return WriteFile(folder, name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Lines in the form Quorin writes now, beside the Q1 of earlier Quorins on the same share: a person's
// no, a CMOS reset alone that the firmware refused, a failed verification restored, a usage error
// before the board was read.
const char Q2Records[] =
    "Q2,2026-12-19,08:00:00,68AB,1024,block,,68ABC.BIN,0F.08,0F.20,declined,confirmation-declined,0,-,0\r\n"
    "Q2,2026-12-19,08:05:00,68AB,1024,block,/X,-,-,-,none,-,0,failed,1\r\n"
    "Q2,2026-12-19,08:10:00,71BD,1024,mailbox,/U,71BDC.BIN,0F.08,0F.10,restored,verify-failed,3,-,1\r\n"
    "Q2,2026-12-19,08:15:00,-,-,-,/U /Q,-,-,-,refused,usage,0,-,1\r\n";

// A share where five keys were emptied: refusals by a rule and by AC power or a password, a failure
// with and without the original, a record file in a folder of its own, one line no reader knows,
// the records of a newer Quorin, and a note that is no record file.
std::string WriteShare(const std::string& folder)
{
    Write(
        folder, "share/K001/QUORIN.LOG",
        Records({{"68AB", "0F.20", "updated", 0}, {"68AB", "0F.20", "updated", 0}, {"68AB", "0F.20", "refused", 37}}));
    Write(folder, "share/K002/quorin.log",
          Records({{"68AB", "0F.20", "refused", 35}, {"68AB", "0F.20", "restored", 11}}));
    Write(
        folder, "share/K002/old/RUN.Log",
        Records({{"71BD", "0F.10", "failed", 12}, {"71BD", "0F.10", "updated", 0}, {"71BD", "0F.10", "refused", 15}}));
    Write(folder, "share/K003/QUORIN.LOG",
          "Q9,2027-01-01,new fields\r\n" + Records({{"71BD", "0F.10", "refused", 41}, {"68AB", "-", "refused", 71}}));
    Write(folder, "share/K004/QUORIN.LOG", "");
    Write(folder, "share/K005/QUORIN.LOG", Q2Records);
    Write(folder, "share/notes.txt", Records({{"9999", "0F.99", "failed", 12}}));
    return folder + "share";
}

std::string WithoutFolder(std::string text, const std::string& folder)
{
    for (size_t at; (at = text.find(folder)) != std::string::npos;) text.erase(at, folder.size());
    return text;
}

// Compares with tests/tools/golden/NAME; a missing file is written and the test fails, so that a new
// kept report is read before it counts.
void ExpectKept(const std::string& text, const std::string& name)
{
    const std::string path = std::string(QUORIN_TOOLS_GOLDEN_DIR) + "/" + name;
    if (!fs::exists(path)) {
        std::ofstream(path, std::ios::binary) << text;
        ADD_FAILURE() << path << " was missing and is written now: read it before it counts";
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream kept;
    kept << file.rdbuf();
    EXPECT_EQ(text, kept.str()) << name;
}

TEST(QuorinFleetTool, SummarisesAShareOfKeysInEachForm)
{
    const std::string folder = FreshTestFolder();
    const std::string share = WriteShare(folder);
    struct Case {
        std::vector<std::string> options;
        std::string kept;
    };
    const Case cases[] = {
        {{}, "fleet-summary.txt"}, {{"--csv"}, "fleet-summary.csv"}, {{"--json"}, "fleet-summary.json"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        std::vector<std::string> arguments = c.options;
        arguments.push_back(share);
        const ToolRunApart run = RunToolApart(QUORIN_FLEET_TOOL, arguments);
        EXPECT_EQ(run.exitCode, 1) << run.errors;
        ExpectKept(WithoutFolder(run.output, folder), c.kept);
        EXPECT_EQ(WithoutFolder(run.errors, folder),
                  "share/K003/QUORIN.LOG:1: record version \"Q9\" is not one this reader knows (Q3, Q2 or Q1)\n");
    }
}

TEST(QuorinFleetTool, ExitsZeroOnlyWhenNoMachineNeedsAHand)
{
    struct Case {
        std::vector<FleetRun> runs;
        int exitCode;
    };
    const Case cases[] = {
        {{{"68AB", "0F.20", "updated", 0}}, 0},
        {{{"68AB", "0F.20", "updated", 0}, {"68AB", "0F.20", "refused", 37}}, 0},   // older image
        {{{"68AB", "0F.20", "refused", 41}, {"68AB", "-", "refused", 71}}, 0},      // upgrade path, old board
        {{{"68AB", "0F.20", "refused", 88}, {"68AB", "0F.20", "refused", 77}}, 0},  // declined warnings
        {{{"68AB", "0F.20", "updated", 0}, {"68AB", "0F.20", "refused", 35}}, 1},   // AC power
        {{{"68AB", "0F.20", "refused", 15}}, 1},                                    // the password file
        {{{"68AB", "0F.20", "refused", 39}}, 1},                                    // a damaged image
        {{{"68AB", "0F.20", "refused", 31}}, 1},                                    // an unreadable image
        {{{"68AB", "0F.20", "refused", 999}}, 1},                                   // a message unknown here
        {{{"68AB", "0F.20", "restored", 11}}, 1},
        {{{"68AB", "0F.20", "failed", 12}}, 1},
    };
    // The form Quorin writes now: a person's no needs nobody; a refused CMOS reset does.
    const std::string prefix = "Q2,2026-12-19,08:00:00,68AB,1024,block,/U,68ABC.BIN,0F.08,0F.20,";
    const std::pair<std::string, int> q2Cases[] = {
        {"declined,one-way-declined,0,-,1", 0},
        {"declined,menu-left,0,-,0", 0},
        {"refused,older-image,0,-,1", 0},
        {"refused,firmware-refused-older,0,-,1", 0},
        {"none,-,0,reset,0", 0},
        {"updated,-,1,reset,0", 0},
        {"refused,usage,0,-,1", 1},
        {"refused,password-not-given,0,-,1", 1},
        {"none,-,0,failed,1", 1},
        {"updated,-,1,failed,1", 1},
        {"restored,write-failed,3,-,1", 1},
        {"failed,verify-failed,3,-,1", 1},
    };
    const std::string folder = FreshTestFolder();
    int n = 0;
    auto expect = [&](const std::string& records, int exitCode) {
        const std::string file = Write(folder, "k" + std::to_string(n++) + ".log", records);
        SCOPED_TRACE(records);
        const ToolRunApart run = RunToolApart(QUORIN_FLEET_TOOL, {file});
        EXPECT_EQ(run.exitCode, exitCode) << run.output << run.errors;
        EXPECT_EQ(run.errors, "");
        EXPECT_EQ(run.output.find("No machine needs a hand.") != std::string::npos, exitCode == 0) << run.output;
    };
    for (const Case& c : cases) expect(Records(c.runs), c.exitCode);
    for (const auto& [fields, exitCode] : q2Cases) expect(prefix + fields + "\r\n", exitCode);
}

// Named files are read whatever their name, in the order named; a folder gives its *.LOG files of any
// case, at any depth, in the order of their paths.
TEST(QuorinFleetTool, ReadsTheFilesNamedAndTheRecordFilesOfFolders)
{
    const std::string folder = FreshTestFolder();
    const std::string share = WriteShare(folder);
    const ToolRunApart notes = RunToolApart(QUORIN_FLEET_TOOL, {"--csv", share + "/notes.txt", share + "/K002"});
    EXPECT_EQ(notes.exitCode, 1);
    const std::string output = WithoutFolder(notes.output, folder);
    const size_t failed = output.find("\r\nfailed,share/notes.txt,1,");
    const size_t oldFailed = output.find("\r\nfailed,share/K002/old/RUN.Log,1,");
    const size_t restored = output.find("\r\nrestored,share/K002/quorin.log,2,");
    const size_t refused = output.find("\r\nrefused,share/K002/old/RUN.Log,3,");
    const size_t refusedAc = output.find("\r\nrefused,share/K002/quorin.log,1,");
    EXPECT_TRUE(failed < oldFailed && oldFailed < restored && restored < refused && refused < refusedAc) << output;

    const ToolRunApart json = RunToolApart(QUORIN_FLEET_TOOL, {"--json", share});
    EXPECT_NE(json.output.find("\"files\": 6,"), std::string::npos) << json.output;
    EXPECT_EQ(json.output.find("9999"), std::string::npos) << "notes.txt is no record file in a folder";
}

TEST(QuorinFleetTool, BadInputEndsWithExitCodeTwo)
{
    const std::string folder = FreshTestFolder();
    const std::string share = WriteShare(folder);
    fs::create_directories(folder + "empty");
    const std::string unreadable = Write(folder, "bad/QUORIN.LOG", "Q9,x\r\nQ1,y\r\n");
    struct Case {
        std::vector<std::string> arguments;
        std::string errors;
    };
    const Case cases[] = {
        {{}, "quorin-fleet: a file or folder of records is needed\n(quorin-fleet --help lists the options)\n"},
        {{"--csv", "--json", share}, "quorin-fleet: --csv and --json exclude each other\n"},
        {{"--xml", share}, "quorin-fleet: unknown option --xml\n"},
        {{share, folder + "none"}, "quorin-fleet: " + folder + "none: no such file or folder\n"},
        {{folder + "empty"}, "quorin-fleet: no run record in 0 files\n"},
        {{share + "/K004/QUORIN.LOG"}, "quorin-fleet: no run record in 1 file\n"},
        {{unreadable},
         unreadable + ":1: record version \"Q9\" is not one this reader knows (Q3, Q2 or Q1)\n" + unreadable +
             ":2: 2 fields where a Q1 record has 14\nquorin-fleet: no run record in 1 file\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.arguments));
        const ToolRunApart run = RunToolApart(QUORIN_FLEET_TOOL, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(run.errors.rfind(c.errors, 0), 0u) << run.errors;
    }
    const ToolRunApart help = RunToolApart(QUORIN_FLEET_TOOL, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output.rfind("usage: quorin-fleet [--csv | --json] PATH...\n", 0), 0u) << help.output;
}

}  // namespace
