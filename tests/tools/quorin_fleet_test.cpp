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
    EXPECT_EQ(help.output.rfind("usage: quorin-fleet [--csv | --json] [--target=VERSION] PATH...\n", 0), 0u)
        << help.output;
}

// A roll-out over three days, one key walked from desk to desk: machines refused, declined or failed
// on one day and updated on another count once, by their latest record; a CMOS reset after the update
// leaves a machine on the target, and so does a newer BIOS than the target; a machine refused by a
// rule is not on it yet but needs nobody; the one whose latest update failed needs a hand, with every
// record of it. Each board has the target of its own BIOS line.
std::string Q3(const std::string& when, const std::string& machine, const std::string& versions,
               const std::string& ending)
{
    return "Q3," + when + ",68AB,1024,block," + machine + ",/U," + versions + "," + ending + "\r\n";
}

TEST(QuorinFleetTool, CountsMachinesByTheirLatestRecord)
{
    const std::string m1 = "Acme,NB14,SER001,11111111-2222-3333-4444-555555555555,-";
    const std::string m2 = "Acme,NB14,SER002,-,-";
    const std::string m3 = "Acme,NB14,-,-,BRD003";
    const std::string m4 = "Acme,NB14,SER004,-,-";
    const std::string m5 = "Acme,NB14,SER005,-,-";
    const std::string m6 = "Acme,NB14,SER006,-,-";
    const std::string older = "68ABC.BIN,0F.10,0F.20";
    const std::string day1 = Q3("2026-12-14,09:00:00", m1, older, "refused,on-battery,0,-,1") +
                             Q3("2026-12-14,09:20:00", m2, older, "failed,write-failed,3,-,1") +
                             Q3("2026-12-14,09:40:00", m3, older, "updated,-,1,-,0") +
                             Q3("2026-12-14,10:00:00", m4, older, "declined,confirmation-declined,0,-,0");
    const std::string day2 = Q3("2026-12-15,09:00:00", m1, older, "updated,-,1,-,0") +
                             "Q3,2026-12-15,09:30:00,68AB,1024,block," + m3 + ",/X,-,-,-,none,-,0,reset,0\r\n" +
                             Q3("2026-12-15,10:00:00", m4, "68ABC.BIN,0F.21,0F.20", "refused,older-image,0,-,1") +
                             Q3("2026-12-15,10:30:00", m5, older, "restored,verify-failed,3,-,1") +
                             Q3("2026-12-15,11:00:00", m6, "68ABC.BIN,0F.08,0F.20", "refused,upgrade-path,0,-,1");
    const std::string day3 = Q3("2026-12-16,09:00:00", m2, older, "updated,-,2,-,0") +
                             "Q3,2026-12-16,09:30:00,71BD,1024,block,Acme,NB15,SER007,-,-,/U,71BDC.BIN,0F.08,0F.10,"
                             "updated,-,1,-,0\r\n";
    const std::string folder = FreshTestFolder();
    // The key's log holds the days out of order: a machine's latest is by date and time, not by line.
    const std::string log = Write(folder, "KEY/QUORIN.LOG", day3 + day1 + day2);
    const ToolRunApart run = RunToolApart(QUORIN_FLEET_TOOL, {log});
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_EQ(run.errors, "");
    const std::string text = WithoutFolder(run.output, folder);
    EXPECT_NE(text.find("quorin-fleet: 11 records in 1 file: 7 machines\n"), std::string::npos) << text;
    EXPECT_NE(text.find("68AB  0F.20           6         4       2\n"), std::string::npos) << "m1-m3 on it, m4 past";
    EXPECT_NE(text.find("71BD  0F.10           1         1       0\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Acme NB14 SER006 (board 68AB): runs 0F.08; last 2026-12-15 11:00:00, refused upgrade-path"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("SER004 (board 68AB): runs"), std::string::npos) << text;
    EXPECT_NE(text.find("1 machine needs a hand"), std::string::npos) << text;
    EXPECT_NE(text.find("restored Acme NB14 SER005 (board 68AB), runs 0F.10\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("SER002 (board 68AB), runs"), std::string::npos) << "updated on day 3: nobody needs to go";
    ExpectKept(text, "fleet-machines.txt");

    // With the newest BIOS of the fleet as the target, only the machine that runs it is on it.
    const ToolRunApart newer = RunToolApart(QUORIN_FLEET_TOOL, {"--target=0F.21", "--csv", log});
    EXPECT_EQ(newer.exitCode, 1);
    EXPECT_NE(newer.output.find("68AB,0F.21,6,1,5\r\n71BD,0F.21,1,0,1\r\n"), std::string::npos) << newer.output;
    ExpectKept(WithoutFolder(RunToolApart(QUORIN_FLEET_TOOL, {"--json", log}).output, folder), "fleet-machines.json");

    // Once the restored and the refused machine are updated, all is well: the one past the target too,
    // and one that only had its CMOS reset, which never tried the update.
    const std::string fixed =
        Write(folder, "KEY2/QUORIN.LOG",
              day1 + day2 + day3 + Q3("2026-12-17,09:30:00", m5, older, "updated,-,1,-,0") +
                  Q3("2026-12-17,10:00:00", m6, older, "updated,-,1,-,0") +
                  "Q3,2026-12-17,10:30:00,68AB,1024,block,Acme,NB14,SER008,-,-,/X,-,-,-,none,-,0,reset,0\r\n");
    const ToolRunApart well = RunToolApart(QUORIN_FLEET_TOOL, {fixed});
    EXPECT_EQ(well.exitCode, 0) << well.output;
    EXPECT_NE(well.output.find("No machine needs a hand."), std::string::npos) << well.output;
    EXPECT_NE(
        well.output.find("68AB  0F.20           7         6       1\n      Acme NB14 SER008 (board 68AB): runs -;"),
        std::string::npos)
        << well.output;
    // One target for all boards leaves the other board's machine behind it.
    EXPECT_EQ(RunToolApart(QUORIN_FLEET_TOOL, {"--target=0F.20", fixed}).exitCode, 1);
}

}  // namespace
