// PROBE.COM in DOSBox: the DOS binding's gateway, memory, flat mode, files, handlers, arguments and exit.
#include "dosbox_run.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

// Runs PROBE.COM in DOSBox, one scenario for each case, and compares its whole output and exit
// code with values built here. A ProbeCase carries the command tail and any DOSBox settings to
// RunProbe, and the parameterised test checks the result. The expected text must follow the
// probe's prints exactly, including their order. The functions that build long tails and those
// that build the matching output use the same letter formula, so they must change together.
std::string Lines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// 300 bytes the probe reads back two ways; it prints their sum.
std::string DataFile()
{
    std::string bytes;
    // Steps of 7 visit every byte value once in the first 256 bytes, zero included, so a read that
    // is shifted or stops at a zero shows. Byte 36 is 255 and byte 37 wraps to 6.
    for (int i = 0; i < 300; ++i) bytes += char((i * 7 + 3) & 0xFF);
    return bytes;
}

unsigned ByteSum(const std::string& bytes)
{
    unsigned sum = 0;
    // Through unsigned char, because a signed char would make bytes from 80h up count as negative.
    for (unsigned char c : bytes) sum += c;
    return sum;
}

DosboxResult RunProbe(const std::string& arguments, const std::vector<std::string>& config = {}, int timeout = 60)
{
    DosboxJob job;
    job.program = PROBE_COM_PATH;
    job.arguments = arguments;
    // Every scenario gets the file, though only "checks" opens it.
    job.files = {{"DATA.BIN", DataFile()}};
    job.config = config;
    job.timeoutSeconds = timeout;
    return RunInDosbox(job);
}

// What "checks" prints on DOSBox's own BIOS, which knows no E8xxh function (AH = 86h, carry set).
std::string ChecksOutput(bool intel, int exitCode)
{
    // The order is that of RunChecks, then EXIT from QuorinMain, then the at-exit routines with
    // the last registered first. The sum comes from the same DataFile that RunProbe puts on the
    // drive.
    return Lines({
        "E800 BX=0000 CF=1",
        "WIDE EAX=A5A586FF EBX=13579BDF ECX=89ABCDEF EDX=01234567 ESI=FEDCBA98 EDI=76543210 CF=1",
        "PARSE AL=00 SI+=11 DRIVE=03 NAME=PROBE   COM",
        "DTA ES=PSP:yes BX=0080",
        "VECTOR 23 ours:yes",
        "VECTOR 24 ours:yes",
        "INT24 EAX=11110003 EBX=22222222",
        "INT23 EAX=33334444",
        "IRET CF 1->1 0->0",
        "PROTECTED 0",
        std::string("INTEL ") + (intel ? "1" : "0"),
        "IF before=1 off=0 restored-off=0 restored-on=1",
        "ALLOC 65536 got a block:yes",
        "ALLOC 111 got a block:yes",
        "ALLOC 17 got a block:yes",
        "ALLOC apart from each other and the program:yes",
        "FREE reused:yes",
        "ALLOC 655360 segment=0000",
        "ALLOC 1048576 segment=0000",
        "PHYS 01600000=11223344 01700000=55667788 01F00000=FEF00DA5 01F00004=00005ACA byte 01F00002=F0",
        "BLOCK shrunk to link size:yes",
        "A20 closed before:yes open in flat mode:yes port 92h restored:yes",
        "OPEN missing=1",
        "READ linear=300 rewind=1 parts=200,100,0 seek=1 tail=50 closed=-1",
        "DATA sum=" + std::to_string(ByteSum(DataFile())) + " block equals program copy:yes",
        "EXIT " + std::to_string(exitCode),
        "ATEXIT second",
        "ATEXIT first",
    });
}

struct ProbeCase {
    const char* name;
    std::string arguments;
    // DOSBox settings, section line first; empty for a run without extra settings.
    std::vector<std::string> config;
    std::string output;
    int exitCode;
};

// GoogleTest finds this by its name and signature, and PrintToStringParamName turns the result
// into the test's name. Names must therefore be unique and hold only letters, digits and
// underscores.
void PrintTo(const ProbeCase& c, std::ostream* out) { *out << c.name; }

class ProbeTest : public testing::TestWithParam<ProbeCase> {};

TEST_P(ProbeTest, PrintsWhatTheBindingDid)
{
    const ProbeCase& c = GetParam();
    SCOPED_TRACE("PROBE.COM " + c.arguments);
    DosboxResult result = RunProbe(c.arguments, c.config);
    // A run that was killed has no full output or exit code to compare, so the test ends here.
    ASSERT_FALSE(result.timedOut) << result.log;
    EXPECT_EQ(result.output, c.output) << result.log;
    EXPECT_EQ(result.exitCode, c.exitCode);
}

// 60 words in 125 characters: the most a command tail holds.
std::string LongTail()
{
    std::string tail;
    // 58 words run through the alphabet twice and end with a to f; with "args" and "0" they make
    // the 60 that ARGC reports.
    for (int i = 0; i < 58; ++i) tail += " " + std::string(1, char('a' + i % 26));
    return tail;
}

std::vector<std::string> LongTailLines()
{
    std::vector<std::string> lines = {"ARGC 60", "ARG [args]", "ARG [0]"};
    for (int i = 0; i < 58; ++i) lines.push_back("ARG [" + std::string(1, char('a' + i % 26)) + "]");
    lines.push_back("ARG past end []");
    lines.push_back("EXIT 0");
    return lines;
}

// 146 characters of command line: DOS keeps the first 126 of the tail, cutting the last word short.
std::string OverlongTail()
{
    std::string tail;
    // Each word adds 10 characters, blank included, and the letter starts over after i: words 0
    // and 9 are both "aaaaaaaaa".
    for (int i = 0; i < 14; ++i) tail += " " + std::string(9, "abcdefghi"[i % 9]);
    return tail;
}

std::vector<std::string> OverlongTailLines()
{
    std::vector<std::string> lines = {"ARGC 14", "ARG [args]", "ARG [0]"};
    // The blank before "args 0" and those 6 characters take 7 of the 126, and 11 whole words bring
    // that to 117. The 9 left hold a blank and 8 letters of word 11, whose letter is c.
    for (int i = 0; i < 11; ++i) lines.push_back("ARG [" + std::string(9, "abcdefghi"[i % 9]) + "]");
    lines.push_back("ARG [cccccccc]");
    lines.push_back("ARG past end []");
    lines.push_back("EXIT 0");
    return lines;
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Dosbox, ProbeTest,
    testing::Values(
        ProbeCase{"Checks", "checks 7", {}, ChecksOutput(true, 7), 7},
        ProbeCase{"ChecksOn386WithoutCpuid", "checks 0", {"[cpu]", "cputype=386"}, ChecksOutput(false, 0), 0},
        ProbeCase{"ArgumentsSplitAtBlanksAndTabs",
                  "args 200 alpha   Beta\t/p\tx.bin  -U/X",
                  {},
                  Lines({"ARGC 7", "ARG [args]", "ARG [200]", "ARG [alpha]", "ARG [Beta]", "ARG [/p]", "ARG [x.bin]",
                         "ARG [-U/X]", "ARG past end []", "EXIT 200"}),
                  200},
        ProbeCase{"ArgumentsOfALongTail", "args 0" + LongTail(), {}, Lines(LongTailLines()), 0},
        ProbeCase{"ArgumentsOfAnOverlongCommandLine", "args 0" + OverlongTail(), {}, Lines(OverlongTailLines()), 0},
        ProbeCase{"ExitCodeOne", "args 1", {}, Lines({"ARGC 2", "ARG [args]", "ARG [1]", "ARG past end []", "EXIT 1"}), 1},
        ProbeCase{"ExitCode255", "args 255", {},
                  Lines({"ARGC 2", "ARG [args]", "ARG [255]", "ARG past end []", "EXIT 255"}), 255},
        // The at-exit list holds 8 routines: "first" and the first 7 of the 40 flood registrations.
        ProbeCase{"AtExitBeyondCapacity", "flood 3", {},
                  Lines({"EXIT 3", "ATEXIT flood 1", "ATEXIT flood 2", "ATEXIT flood 3", "ATEXIT flood 4",
                         "ATEXIT flood 5", "ATEXIT flood 6", "ATEXIT flood 7", "ATEXIT first"}),
                  3},
        ProbeCase{"ExitFromAnAtExitRoutineRunsTheRestOnce", "reenter 5", {},
                  Lines({"EXIT 5", "ATEXIT second", "ATEXIT exits with 9", "ATEXIT first"}), 9}),
    testing::PrintToStringParamName());
// clang-format on

TEST(DosboxRun, KillsAProgramThatNeverEnds)
{
    // The run always lasts the whole timeout, so it is kept to 3 seconds instead of the usual 60.
    DosboxResult result = RunProbe("hang 0", {}, 3);
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.exitCode, -1);
}

}  // namespace
