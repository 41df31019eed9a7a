// The DOS binding's flat real mode, bulk physical calls, A20 handling and timer waits, and the firmware
// simulator's flat setup, on Bochs: unlike DOSBox it enforces segment limits in real mode and times the
// interval timer. One boot of the harness floppy; each case prints one line on port E9h.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bochs_run.h"

namespace {

const char* const StartLine = "harness started";
const char* const EndLine = "done";
// Where the timer case's tick count stands in its line.
const std::string TicksMark = "{ticks}";
// DelayMs(1000) is 18.2 BIOS ticks; counted from the start of a tick, a delay up to 7% short or 9% long
// still reads 17 to 19.
const int FewestTicks = 17, MostTicks = 19;

struct Case {
    const char* name;
    const char* line;  // after "name: "
};

// "dword at 01600000" is named DwordAt01600000.
void PrintTo(const Case& c, std::ostream* out)
{
    bool wordStart = true;
    for (const char* letter = c.name; *letter != '\0'; ++letter) {
        const bool alphanumeric = std::isalnum(static_cast<unsigned char>(*letter)) != 0;
        if (alphanumeric) *out << (wordStart ? char(std::toupper(static_cast<unsigned char>(*letter))) : *letter);
        wordStart = !alphanumeric;
    }
}

// In the order the harness runs them. The values are worked out from what each case writes, not taken
// from a run.
const Case Cases[] = {
    // Bochs enforces the 64 KB limit of real mode: without flat mode every call of the binding faults.
    {"limits before flat mode", "limits GS 64K, DS 64K, ES 64K, FS 64K"},
    {"binding without flat mode",
     "ReadPhysByte #GP ReadPhysDword #GP WritePhysByte #GP WritePhysDword #GP CopyPhysical #GP SamePhysical #GP "
     "SumPhysicalDwords #GP FillPhysical #GP WriteProgramToPhysical #GP ReadPhysicalToProgram #GP"},
    {"A20 closed, real mode", "FFFF:1010 written A5, 0000:1000 reads A5"},
    {"flat mode on from A20 closed", "port 92h 00 -> 02, limits GS 4G, DS 4G, ES 4G, FS 64K"},
    {"A20 open in flat mode", "00001000=11 00101000=22 FFFF:1010=22"},
    // address ^ A5C3F00F, then its byte 3 replaced; the last dword runs across 01F00000.
    {"dword at 01600000", "A4A3F00F, bytes 0F F0 A3 A4; byte 3 := EE: EEA3F00F"},
    {"dword at 018FFFFC", "A44C0FF3, bytes F3 0F 4C A4; byte 3 := EE: EE4C0FF3"},
    {"dword at 01900000", "A453F00F, bytes 0F F0 53 A4; byte 3 := EE: EE53F00F"},
    {"dword at 01BFFFFC", "A47C0FF3, bytes F3 0F 7C A4; byte 3 := EE: EE7C0FF3"},
    {"dword at 01C00000", "A403F00F, bytes 0F F0 03 A4; byte 3 := EE: EE03F00F"},
    {"dword at 01EFFFFC", "A42C0FF3, bytes F3 0F 2C A4; byte 3 := EE: EE2C0FF3"},
    {"dword at 01EFFFFE", "A42C0FF1, bytes F1 0F 2C A4; byte 3 := EE: EE2C0FF1"},
    {"WriteProgramToPhysical 4099 bytes to 01600001, read back by ReadPhysByte", "same, guard bytes kept"},
    {"ReadPhysicalToProgram 4099 bytes from 01EFEFFD, written by WritePhysByte", "same, guard bytes kept"},
    // C3C3C3C3 times BFFFE dwords.
    {"FillPhysical 2FFFFE bytes of C3 at 01900001",
     "01900000=11 01900001=C3 01BFFFFE=C3 01BFFFFF=11; SumPhysicalDwords of 01900004..01BFFFFB: A59C787A"},
    // 5A5A5A5A in every dword but the three written, one of them across two dwords.
    {"CopyPhysical 300000 bytes 01600000 -> 01C00000",
     "01C00000=01234567 01D7FFFE=89ABCDEF 01D00000=5A5A5A5A 01EFFFFC=FEDCBA98 sum FB187A9C"},
    {"SamePhysical",
     "300000 bytes yes, last byte changed no, all but it yes; 4099 bytes, last changed no, all but it yes"},
    // 63 MB above the first: int 15h 88h ran.
    {"BIOS calls between accesses",
     "int 15h 88h AX=FC00, then 01700000=0BADF00D; int 10h 0Eh, 0Fh AL=03, then copied 01700004=0BADF00D; "
     "limits GS 4G, DS 4G, ES 4G, FS 64K"},
    {"segment registers loaded again in real mode",
     "01700000=0BADF00D 01700008=5EED5EED, sum 76493F07; limits GS 4G, DS 4G, ES 4G, FS 64K"},
    // The move itself leaves DS and ES at 64 KB; the copy after it gives them 4 GB again.
    {"BIOS block move between bulk calls",
     "int 15h 87h AH=00, moved 01700010=0BADF00D, then copied 01700020=0BADF00D; limits GS 4G, DS 4G, ES 4G, FS 64K"},
    {"timer",
     "WaitTimerTicks(1), DelayMs(0), DelayMs(1) returned; DelayMs(1000) took {ticks} ticks; "
     "limits GS 4G, DS 4G, ES 4G, FS 64K"},
    {"flat mode off",
     "port 92h 00, FFFF:1010 written 77, 0000:1000 reads 77, limits GS 64K, DS 64K, ES 64K, FS 64K, "
     "ReadPhysDword #GP"},
    {"flat mode from A20 open", "port 92h 02 -> 02 -> 02"},
    {"FWSIM flat setup from A20 closed", "port 92h 00 -> 02, limits GS 64K, DS 64K, ES 64K, FS 4G"},
    // The complement of each address; then the top byte of the last one and the byte past the areas.
    {"FWSIM stores",
     "01600000=FE9FFFFF 018FFFFC=FE700003 01C00000=FE3FFFFF 01EFFFFC=FE100003 01EFFFFC=3C100003 01F00000=C3"},
    {"FWSIM FlatCopyOut then FlatCopyIn 4099 bytes at 01900001",
     "same, guard bytes kept; FlatSame yes, last byte changed no, all but it yes; FlatFill 1001 bytes of 77 at "
     "01C00003: 01C00002=3F 01C00003=77 01C01003=77 01C01004=5A"},
    {"program's flat mode beside FWSIM's",
     "GS read 5EED1234, FS read 600DCAFE; after it port 92h 02, limits GS 64K, DS 64K, ES 64K, FS 4G"},
    {"FWSIM FlatMove 4099 bytes 01600001 -> 01C00003",
     "yes, guards 01C00002=5A 01C01006=5A; FlatSameRange yes, last byte changed no, all but it yes; FlatSum 1000 "
     "bytes 0F0F0C00, FF4 bytes C3C3C0B7; limits GS 64K, DS 64K, ES 64K, FS 4G"},
};

const BochsResult& Boot()
{
    static const BochsResult result = [] {
        BochsJob job;
        job.bootImage = BOCHS_HARNESS_PATH;
        BochsResult run;
        try {
            run = RunInBochs(job);
        } catch (const std::exception& error) {
            run.log = error.what();
        }
        std::cout << "Bochs ran " << run.seconds << " s\n";
        return run;
    }();
    return result;
}

// The harness's lines: after its start line, up to its end line or the end of the output.
std::vector<std::string> HarnessLines()
{
    std::istringstream in(Boot().output);
    std::vector<std::string> lines;
    bool started = false;
    for (std::string line; std::getline(in, line);) {
        if (line == EndLine) break;
        if (started) lines.push_back(line);
        started = started || line == StartLine;
    }
    return lines;
}

std::string Diagnosis()
{
    const BochsResult& run = Boot();
    std::string log = run.log.size() > 4000 ? run.log.substr(run.log.size() - 4000) : run.log;
    return std::string(run.timedOut ? "timed out\n" : "") + "output:\n" + run.output + "\nlog tail:\n" + log;
}

// The case's line without its name, or "(missing)".
std::string LineOf(const Case& c)
{
    const std::string prefix = std::string(c.name) + ": ";
    for (const std::string& line : HarnessLines()) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "(missing)";
}

TEST(BochsHarness, RunsEveryCaseInOrderAndEnds)
{
    const BochsResult& run = Boot();
    ASSERT_FALSE(run.timedOut) << Diagnosis();
    ASSERT_NE(run.output.find(std::string("\n") + EndLine + "\n"), std::string::npos) << Diagnosis();
    std::vector<std::string> names;
    for (const std::string& line : HarnessLines()) names.push_back(line.substr(0, line.find(": ")));
    std::vector<std::string> expected;
    for (const Case& c : Cases) expected.push_back(c.name);
    EXPECT_EQ(names, expected) << Diagnosis();
}

class BochsCase : public testing::TestWithParam<Case> {};

TEST_P(BochsCase, PrintsWhatTheMachineDid)
{
    const Case& c = GetParam();
    const std::string actual = LineOf(c);
    const std::string expected = c.line;
    const size_t mark = expected.find(TicksMark);
    if (mark == std::string::npos) {
        EXPECT_EQ(actual, expected);
        return;
    }
    const std::string before = expected.substr(0, mark), after = expected.substr(mark + TicksMark.size());
    ASSERT_TRUE(actual.size() > before.size() + after.size() && actual.rfind(before, 0) == 0 &&
                actual.compare(actual.size() - after.size(), after.size(), after) == 0)
        << actual;
    const std::string ticks = actual.substr(before.size(), actual.size() - before.size() - after.size());
    const int count = std::atoi(ticks.c_str());
    EXPECT_EQ(ticks, std::to_string(count));
    EXPECT_GE(count, FewestTicks);
    EXPECT_LE(count, MostTicks);
}

INSTANTIATE_TEST_SUITE_P(Harness, BochsCase, testing::ValuesIn(Cases), testing::PrintToStringParamName());

}  // namespace
