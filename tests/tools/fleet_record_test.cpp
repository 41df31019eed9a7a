// The run record read strictly, in the format Quorin writes now and in Q1, that of earlier Quorins:
// every field of a record, each way a line fails to be one, and the line ends and leftovers a
// record file brings from DOS.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/fleet/fleet_summary.h"
#include "tools/fleet/run_record.h"

namespace {

// A Q1 record has 14 fields; the last three here are the message number, the attempts and the exit
// code.
const char Example[] = "Q1,2026-12-18,07:29:01,68AB,1024,block,/U /X /C,68ABC.BIN,0F.10,0F.20,updated,0,1,0";
// A Q2 record has 15 fields: field 12 holds a reason in words where Q1 has a message number, and
// the CMOS result comes in as field 14, which moves the exit code to field 15.
const char Q2Example[] =
    "Q2,2026-12-18,07:29:01,68AB,1024,block,/U /X /C,68ABC.BIN,0F.10,0F.20,restored,verify-failed,3,failed,1";

// `example` with field `number` (from 1) replaced by `value`.
std::string WithField(int number, const std::string& value, const std::string& example = Example)
{
    // Skips number - 1 commas to find the field. WithField(5, "1M") passes four commas and
    // replaces "1024", up to the next comma. The value goes in as it is, so a comma in it would
    // add a field.
    std::string line = example;
    size_t start = 0;
    for (int i = 1; i < number; ++i) start = line.find(',', start) + 1;
    const size_t end = line.find(',', start);
    // The last field has no comma behind it, so everything up to the end of the line is replaced.
    return line.replace(start, end == std::string::npos ? std::string::npos : end - start, value);
}

TEST(RunRecord, ReadsEveryFieldOfARecord)
{
    RunRecord record;
    // An empty answer means the line was read. ASSERT stops the test otherwise, as the fields
    // below would then say nothing about this line.
    ASSERT_EQ(ReadRunRecord(Example, record), "");
    EXPECT_EQ(record.date, "2026-12-18");
    EXPECT_EQ(record.time, "07:29:01");
    EXPECT_EQ(record.board, "68AB");
    EXPECT_EQ(record.flashKb, "1024");
    EXPECT_EQ(record.path, "block");
    EXPECT_EQ(record.switches, "/U /X /C");
    EXPECT_EQ(record.imageFile, "68ABC.BIN");
    EXPECT_EQ(record.runningVersion, "0F.10");
    EXPECT_EQ(record.imageVersion, "0F.20");
    EXPECT_EQ(record.outcome, OutcomeUpdated);
    EXPECT_EQ(record.message, 0);
    EXPECT_EQ(record.attempts, 1u);
    EXPECT_EQ(record.exitCode, 0);

    // The edges of what a record may hold: the largest attempts and exit code, midnight's last
    // second, an empty switches field and "-" for names. It is read into the record already filled
    // above, so the empty switches also show that the old "/U /X /C" does not stay behind.
    const std::string full = "Q1,2027-01-31,23:59:59,0000,0,mailbox,,-,-,-,failed,95,65535,255";
    ASSERT_EQ(ReadRunRecord(full, record), "");
    EXPECT_EQ(record.switches, "") << "the full-screen run";
    EXPECT_EQ(record.imageFile, "-");
    EXPECT_EQ(record.outcome, OutcomeFailed);
    EXPECT_EQ(record.message, 95);
    EXPECT_EQ(record.attempts, 65535u);
    EXPECT_EQ(record.exitCode, 255);
}

// The machine as its SMBIOS tables name it, each field free text of at most 40 characters, "-" where
// the tables say nothing.
TEST(RunRecord, ReadsTheMachineEachRecordNames)
{
    // All 20 fields of a Q3 record: the machine's five stand as fields 7 to 11, between the path
    // and the switches.
    const std::string line =
        "Q3,2026-12-18,07:29:01,68AB,1024,block,Acme Computers Inc.,Notebook 14 G7,5CD1234XYZ,"
        "4C4C4544-0042-3510-8047-B3C04F4E3332,-,/U,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0";
    RunRecord record;
    ASSERT_EQ(ReadRunRecord(line, record), "");
    EXPECT_EQ(record.manufacturer, "Acme Computers Inc.");
    EXPECT_EQ(record.product, "Notebook 14 G7");
    EXPECT_EQ(record.serial, "5CD1234XYZ");
    EXPECT_EQ(record.uuid, "4C4C4544-0042-3510-8047-B3C04F4E3332");
    EXPECT_EQ(record.boardSerial, "-");
    // Writing the record back must give the same line, which also covers the fields not compared
    // one by one.
    EXPECT_EQ(FormatRunRecord(record), line);
    const std::pair<int, const char*> bad[] = {
        {7, "printable text of at most 40 characters or -"},
        {10, "a UUID of upper-case hex digits 8-4-4-4-12 or -"},
    };
    for (const auto& [field, expected] : bad) {
        // Each value breaks one rule only: the UUID is the good one in lower case, and 41
        // characters are one more than the limit.
        const std::string value = field == 10 ? "4c4c4544-0042-3510-8047-b3c04f4e3332" : std::string(41, 'X');
        EXPECT_EQ(ReadRunRecord(WithField(field, value, line), record).find(expected) != std::string::npos, true)
            << ReadRunRecord(WithField(field, value, line), record);
    }
    // A new record, so that the UUID seen cannot be the one left by the Q3 line.
    RunRecord q2;
    ASSERT_EQ(ReadRunRecord(Q2Example, q2), "");
    EXPECT_EQ(q2.uuid, "-") << "a Q2 record names no machine";
}

TEST(RunRecord, ReadsTheFormatQuorinWritesNowWithItsUnknownFields)
{
    RunRecord record;
    ASSERT_EQ(ReadRunRecord(Q2Example, record), "");
    EXPECT_EQ(record.version, "Q2");
    EXPECT_EQ(record.outcome, OutcomeRestored);
    EXPECT_EQ(record.reason, ReasonVerifyFailed);
    EXPECT_EQ(record.attempts, 3u);
    EXPECT_EQ(record.cmos, CmosResetFailed);
    EXPECT_EQ(record.exitCode, 1);
    EXPECT_EQ(FormatRunRecord(record), Q2Example);

    // Refused before start-up learned the board: no board, flash size or path.
    const std::string early = "Q3,2026-12-18,07:29:01,-,-,-,-,-,-,-,-,/U /Q,-,-,-,refused,usage,0,-,1";
    ASSERT_EQ(ReadRunRecord(early, record), "");
    EXPECT_EQ(record.board, "-");
    EXPECT_EQ(record.flashKb, "-");
    EXPECT_EQ(record.path, "-");
    EXPECT_EQ(record.reason, ReasonUsage);
    EXPECT_EQ(record.cmos, CmosNotAsked);
    EXPECT_EQ(FormatRunRecord(record), early);

    // An earlier Quorin's refusal it found no reason for still counts.
    ASSERT_EQ(ReadRunRecord(WithField(11, "refused"), record), "");
    // A message number of 0 is accepted with "refused", and the record is written back in its own
    // Q1 form, with 0 rather than "-" for the reason.
    EXPECT_EQ(record.message, 0);
    EXPECT_EQ(FormatRunRecord(record), WithField(11, "refused"));
}

TEST(RunRecord, RefusesWhatIsNoRecordAndSaysWhy)
{
    struct Case {
        std::string line;
        std::string why;
    };
    // Most rows spoil one field of a good line, so the complaint has to come from that field.
    // Several sit just past a limit: 65536 for a message number, 256 for an exit code, hour 24.
    // "2026-1-180" has the length of a date but not its shape. The text with a zero byte is split
    // in two literals because "\020" would be read as one octal escape, and its length of 5 is
    // given because the constructor would otherwise stop at the zero.
    const Case cases[] = {
        {WithField(1, "Q9"), "record version \"Q9\" is not one this reader knows (Q3, Q2 or Q1)"},
        {WithField(1, "Q3"), "14 fields where a Q3 record has 20"},
        {WithField(1, "q1"), "record version \"q1\" is not one this reader knows (Q3, Q2 or Q1)"},
        {"", "record version \"\" is not one this reader knows (Q3, Q2 or Q1)"},
        {WithField(1, "Q2"), "14 fields where a Q2 record has 15"},
        {std::string(Example) + ",7", "15 fields where a Q1 record has 14"},
        {"Q1,2026-12-18", "2 fields where a Q1 record has 14"},
        {WithField(2, "2026-13-18"), "field 2 \"2026-13-18\" is not a date YYYY-MM-DD"},
        {WithField(2, "2026-1-180"), "field 2 \"2026-1-180\" is not a date YYYY-MM-DD"},
        {WithField(2, "2026-12-00"), "field 2 \"2026-12-00\" is not a date YYYY-MM-DD"},
        {WithField(3, "24:00:00"), "field 3 \"24:00:00\" is not a time HH:MM:SS"},
        {WithField(3, "07:29"), "field 3 \"07:29\" is not a time HH:MM:SS"},
        {WithField(4, "68ab"), "field 4 \"68ab\" is not a board id of four upper-case hex digits"},
        {WithField(4, "68ABC"), "field 4 \"68ABC\" is not a board id of four upper-case hex digits"},
        {WithField(5, "1M"), "field 5 \"1M\" is not a flash size in KB"},
        {WithField(5, "-1"), "field 5 \"-1\" is not a flash size in KB"},
        {WithField(5, "99999999999"), "field 5 \"99999999999\" is not a flash size in KB"},
        {WithField(6, "Block"), "field 6 \"Block\" is not block or mailbox"},
        {WithField(7, "/U\t/C"), "field 7 \"/U\\x09/C\" is not switches: a command line of printable"},
        {WithField(8, ""), "field 8 \"\" is not an image file name or -"},
        {WithField(8, "68 ABC.BIN"), "field 8 \"68 ABC.BIN\" is not an image file name or -"},
        {WithField(8, "A-VERY-LONG-NAME.BIN"), "field 8 \"A-VERY-LONG-NAME.BIN\" is not an image file name or -"},
        {WithField(9, "0F.10.0001"), "field 9 \"0F.10.0001\" is not a running version or -"},
        {WithField(10, std::string("0F\0"
                                   "20",
                                   5)),
         "field 10 \"0F\\x0020\" is not an image version or -"},
        {WithField(11, "done"), "field 11 \"done\" is not updated, refused, restored or failed"},
        {WithField(12, "x"), "field 12 \"x\" is not a message number"},
        {WithField(12, "65536"), "field 12 \"65536\" is not a message number"},
        {WithField(13, " 1"), "field 13 \" 1\" is not a number of attempts"},
        {WithField(14, "256"), "field 14 \"256\" is not an exit code from 0 to 255"},
        {WithField(14, "0\r"), "field 14 \"0\\x0D\" is not an exit code from 0 to 255"},
        {WithField(12, "37"), "an updated run with reason 37, where an update has 0"},
        {WithField(11, "declined"), "field 11 \"declined\" is not updated, refused, restored or failed"},
        {WithField(7, std::string(128, 'A')), "field 7 \"" + std::string(24, 'A') + "\"... is not switches"},
        // The format Quorin writes now.
        {WithField(4, "abcd", Q2Example), "field 4 \"abcd\" is not a board id of four upper-case hex digits or -"},
        {WithField(5, "--", Q2Example), "field 5 \"--\" is not a flash size in KB or -"},
        {WithField(11, "done", Q2Example),
         "field 11 \"done\" is not updated, refused, declined, restored, failed or none"},
        {WithField(12, "35", Q2Example), "field 12 \"35\" is not a reason (tools/README.md) or -"},
        {WithField(12, "-", Q2Example), "a restored run without its reason"},
        {WithField(11, "updated", Q2Example), "a run of outcome updated with reason verify-failed, where it has none"},
        {WithField(11, "none", Q2Example), "a run of outcome none with reason verify-failed, where it has none"},
        {WithField(14, "done", Q2Example), "field 14 \"done\" is not reset, failed or -"},
        {std::string(Q2Example) + ",0", "16 fields where a Q2 record has 15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        RunRecord record;
        // `why` is only the start of the message, which may go on after it. Searching backwards
        // from position 0 can match nowhere else, and a line that was accepted fails too, since
        // its empty answer gives npos.
        EXPECT_EQ(ReadRunRecord(c.line, record).rfind(c.why, 0), 0u) << ReadRunRecord(c.line, record);
    }
}

// Line numbers count every line, read or not; the reasons name file and line.
TEST(RunRecord, AFileIsReadLineByLineWhateverItsLineEnds)
{
    const std::string good = Example;
    struct Case {
        std::string bytes;
        uint32_t records;
        std::vector<std::string> problems;
    };
    const Case cases[] = {
        {good + "\r\n" + good + "\r\n", 2, {}},
        {good + "\n" + good + "\n", 2, {}},              // copied through a Unix tool
        {good + "\r\n\r\n" + good + "\r\n\x1A", 2, {}},  // an empty line, DOS's end-of-file mark
        {good + "\r\n" + good.substr(0, 30), 1, {"K.LOG:2: no line end: the record may be cut short"}},
        {"Q1,x\r\n" + good + "\r\nQ9\r\n",
         1,
         {"K.LOG:1: 2 fields where a Q1 record has 14",
          "K.LOG:3: record version \"Q9\" is not one this reader knows (Q3, Q2 or Q1)"}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // A new collector for each case, so its counts start from nothing.
        FleetCollector collector;
        std::vector<std::string> problems;
        collector.AddFile("K.LOG", c.bytes, problems);
        const FleetSummary summary = collector.Finish();
        EXPECT_EQ(summary.records, c.records);
        // Each unread line must count once and give one problem, so the two numbers agree.
        EXPECT_EQ(summary.unreadableLines, c.problems.size());
        EXPECT_EQ(problems, c.problems);
    }
}

}  // namespace
