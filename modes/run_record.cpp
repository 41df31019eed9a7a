// The run record's line: fields gathered from the program's records, the date and time from the
// real-time clock, appended in one write.
#include "modes/run_record.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_outcome.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/machine_identity.h"
#include "engine/platform_query.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "platform/real_time_clock.h"

namespace {

// A DOS path with its drive fits in 80 bytes; a longer name is not one DOS could write.
enum : uint16_t { RecordFileNameSize = 80, RecordLineSize = 512 };

const char RecordVariable[] = "QUORINLOG";

class RecordLine {
public:
    RecordLine& Text(const char* text)
    {
        while (*text != '\0') Put(*text++);
        return *this;
    }

    // Outside text (names, versions, switches): upper case, and a comma or control character as '?'.
    RecordLine& Field(const char* text)
    {
        for (; *text != '\0'; ++text) {
            const char c = *text;
            if (c == ',' || uint8_t(c) < 0x20 || c == 0x7F) Put('?');
            else Put(c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c);
        }
        return *this;
    }

    RecordLine& Decimal(uint32_t value, uint8_t digits = 1)
    {
        char text[10];
        uint8_t count = 0;
        do {
            text[count++] = char('0' + value % 10);
            value /= 10;
        } while (value != 0 && count < sizeof text);
        for (uint8_t i = count; i < digits; ++i) Put('0');
        while (count > 0) Put(text[--count]);
        return *this;
    }

    RecordLine& Hex(uint16_t value)
    {
        for (int8_t shift = 12; shift >= 0; shift -= 4) Put("0123456789ABCDEF"[(value >> shift) & 15]);
        return *this;
    }

    RecordLine& Comma() { return Text(","); }

    // A field start-up had not learned yet when the run ended is "-".
    RecordLine& Unknown() { return Text(UnknownField); }

    // The line end always fits: a field too long for the line is cut instead.
    void End()
    {
        line_[length_++] = '\r';
        line_[length_++] = '\n';
    }

    const char* Bytes() const { return line_; }
    uint16_t Length() const { return length_; }

private:
    void Put(char c)
    {
        if (length_ < RecordLineSize - 2) line_[length_++] = c;
    }

    char line_[RecordLineSize];
    uint16_t length_ = 0;
};

void AddClock(RecordLine& line)
{
    ClockDateTime now;
    ReadRealTimeClock(now);
    line.Decimal(now.year, 4).Text("-").Decimal(now.month, 2).Text("-").Decimal(now.day, 2).Comma();
    line.Decimal(now.hour, 2).Text(":").Decimal(now.minute, 2).Text(":").Decimal(now.second, 2).Comma();
}

// The arguments as given, one blank between them.
void AddSwitches(RecordLine& line)
{
    for (uint16_t i = 0; i < DosArgumentCount(); ++i) {
        if (i > 0) line.Text(" ");
        line.Field(DosArgument(i));
    }
    line.Comma();
}

// The image keeps "0F.20" as "F.20": a version shorter than five characters lost its leading '0'.
void AddVersion(RecordLine& line, const char* version)
{
    uint8_t length = 0;
    while (length < VersionTextSize && version[length] != '\0') ++length;
    if (length == 0) {
        line.Unknown().Comma();
        return;
    }
    if (length < VersionTextSize - 1) line.Text("0");
    line.Field(version).Comma();
}

// Cleaned as they were read: kept as the firmware wrote them, not upper-cased.
void AddIdentity(RecordLine& line)
{
    const MachineIdentityRecord& id = MachineIdentity;
    const char* const fields[] = {id.manufacturer, id.product, id.serial, id.uuid, id.boardSerial};
    for (const char* field : fields) (field[0] != '\0' ? line.Text(field) : line.Unknown()).Comma();
}

bool Learned(uint8_t what) { return (RunOutcomeState.learned & what) != 0; }

void BuildRecord(RecordLine& line, uint8_t exitCode)
{
    const RunOutcomeRecord& run = RunOutcomeState;
    line.Text(RunRecordVersion).Comma();
    AddClock(line);
    (Learned(LearnedBoard) ? line.Hex(BoardId) : line.Unknown()).Comma();
    (Learned(LearnedFlashSize) ? line.Decimal(ImageSize / 1024) : line.Unknown()).Comma();
    (Learned(LearnedPath) ? line.Text(MailboxPresent ? "mailbox" : "block") : line.Unknown()).Comma();
    AddIdentity(line);
    AddSwitches(line);
    (run.imageFile != nullptr ? line.Field(run.imageFile) : line.Unknown()).Comma();
    AddVersion(line, ImageIdentity.currentVersion);
    AddVersion(line, ImageIdentity.newVersion);
    line.Text(OutcomeWords[run.outcome].value).Comma();
    line.Text(ReasonWords[run.reason].value).Comma();
    line.Decimal(run.attempts).Comma();
    line.Text(CmosWords[run.cmos].value).Comma();
    line.Decimal(exitCode);
    line.End();
}

}  // namespace

bool RunRecordWanted()
{
    char name[RecordFileNameSize];
    return DosEnvironmentValue(RecordVariable, name, sizeof name) == EnvironmentFound && name[0] != '\0';
}

void WriteRunRecord(uint8_t exitCode)
{
    char name[RecordFileNameSize];
    const EnvironmentLookup lookup = DosEnvironmentValue(RecordVariable, name, sizeof name);
    if (lookup == EnvironmentNotSet || (lookup == EnvironmentFound && name[0] == '\0')) return;
    if (lookup == EnvironmentFound) {
        RecordLine line;
        BuildRecord(line, exitCode);
        if (DosAppendToFile(name, line.Bytes(), line.Length())) return;
    }
    PrintMessageLine(MsgRunRecordNotWritten);
}
