// FWSIM.COM: the notebook's firmware for QUORIN.COM in DOSBox. Loads a machine profile, stays
// resident and answers int 15h (and int 16h from a key script) with the virtual notebook's models.
//   FWSIM PROFILE [KEYS]     the flash lives in the profile's flash_file; calls go to FWSIM.LOG
//   FWSIM /T                 the cycles the resident copy has spent in its handlers
#include "platform/dos/dos_resident.h"
#include "platform/platform.h"
#include "sim/key_script.h"
#include "sim/log_line.h"
#include "sim/profile_text.h"
#include "tools/firmware_sim/flat_memory.h"
#include "tools/firmware_sim/resident_machine.h"
#include "tools/firmware_sim/rom_window.h"

// Placed by the linker script: the paragraphs of the simulator's block, all of which stay resident.
extern "C" char __resident_paragraphs[];

namespace {

const char* const LogName = "FWSIM.LOG";

const char* const UsageText =
    "FWSIM PROFILE [KEYS]  answers int 15h as the notebook the machine profile describes, and int 16h\r\n"
    "                      from the key script KEYS, then stays resident; every call goes to FWSIM.LOG\r\n"
    "FWSIM /T              the cycles (time-stamp counts) the resident FWSIM has spent in its handlers\r\n"
    "FWSIM /?              this text\r\n";

void Print(const char* text)
{
    uint16_t length = 0;
    while (text[length] != '\0') ++length;
    DosWriteStdout(text, length);
}

void PrintNumber(uint32_t value)
{
    char digits[DecimalSize];
    DosWriteStdout(digits, FormatDecimal(value, digits));
}

uint32_t DivideByBillion(uint64_t value, uint32_t& remainder)
{
    uint32_t quotient;
    // One DIV of EDX:EAX: the counts stay far below 10^9 * 2^32, so the quotient fits.
    asm("divl %[divisor]" : "=a"(quotient), "=d"(remainder) : "A"(value), [divisor] "r"(1000000000u) : "cc");
    return quotient;
}

void PrintLongNumber(uint64_t value)
{
    uint32_t low;
    const uint32_t high = DivideByBillion(value, low);
    if (high == 0) return PrintNumber(low);
    PrintNumber(high);
    char digits[DecimalSize];
    const uint8_t length = FormatDecimal(low, digits);
    for (uint8_t i = length; i < 9; ++i) Print("0");
    DosWriteStdout(digits, length);
}

bool IsSwitch(const char* argument, char letter)
{
    return argument[0] == '/' && (argument[1] | 0x20) == (letter | 0x20) && argument[2] == '\0';
}

[[noreturn]] void Refuse(const char* what, const char* detail = "")
{
    Print("FWSIM: ");
    Print(what);
    Print(detail);
    Print("\r\n");
    DosExit(1);
}

// The whole file into Scratch with a NUL after it; its length.
uint16_t ReadTextFile(const char* name)
{
    const int16_t handle = DosOpenFile(name);
    if (handle < 0) Refuse("cannot open ", name);
    const int32_t length = DosReadFile(handle, Scratch, ScratchSize);
    const bool more = length == ScratchSize;
    DosCloseFile(handle);
    if (length < 0 || more) Refuse("cannot read all of ", name);
    Scratch[length] = 0;
    return uint16_t(length);
}

// "FWSIM: NAME line N: REASON: TOKEN"; the token, up to a blank, only when there is one.
[[noreturn]] void RefuseLine(const char* name, uint32_t line, const char* reason, const char* token)
{
    Print("FWSIM: ");
    Print(name);
    Print(" line ");
    PrintNumber(line);
    Print(": ");
    Print(reason);
    if (token != nullptr) {
        uint16_t length = 0;
        while (token[length] > ' ') ++length;
        Print(": ");
        DosWriteStdout(token, length);
    }
    Print("\r\n");
    DosExit(1);
}

void LoadProfile(const char* name, MachineProfile& profile)
{
    const uint16_t length = ReadTextFile(name);
    SetDefaultProfile(profile);
    ProfileError error{};
    if (!ParseMachineProfile(reinterpret_cast<const char*>(Scratch), length, profile, error))
        RefuseLine(name, error.line, error.reason, nullptr);
}

// Every line of the file holds key tokens, as a profile's `keys` value does, and comments as a
// profile's lines do.
void LoadKeyScript(const char* name, MachineProfile& profile)
{
    const uint16_t length = ReadTextFile(name);
    const char* text = reinterpret_cast<const char*>(Scratch);
    uint32_t lineNumber = 0;
    for (uint16_t start = 0; start < length;) {
        uint16_t end = start;
        while (end < length && text[end] != '\n') ++end;
        Span line = {text + start, text + end};
        line.end = CommentStart(line);
        line = Trim(line);
        start = end + 1;
        ++lineNumber;
        const char* refused = nullptr;
        const char* problem = line.begin == line.end ? nullptr : AddKeyScript(line, profile, refused);
        if (problem != nullptr) RefuseLine(name, lineNumber, problem, refused);
    }
}

// Where E84Bh BX=5 will place the running header, if the profile lets it answer.
void CheckRomWindow(const FirmwareModel& firmware)
{
    uint32_t address;
    if (!firmware.RunningHeaderAddress(address)) return;
    if (!OpenRomWindow(address)) Refuse("no memory below 4 GB for the running header (machine=svga_s3)");
}

void Check(const char* problem)
{
    if (problem != nullptr) Refuse(problem);
}

[[noreturn]] void ReportHandlerTime()
{
    EnterFlatFs();
    uint64_t cycles = 0;
    const HandlerTime time = ResidentHandlerTime(cycles);
    if (time == HandlerTime::NotResident) Refuse("no resident FWSIM answers int 15h");
    if (time == HandlerTime::NotTimed) Refuse("the processor has no time-stamp counter to time the handlers with");
    Print("FWSIM: ");
    PrintLongNumber(cycles);
    Print(" cycles in the handlers\r\n");
    DosExit(0);
}

}  // namespace

void QuorinMain()
{
    if (DosArgumentCount() == 1 && IsSwitch(DosArgument(0), '?')) {
        Print(UsageText);
        DosExit(0);
    }
    if (DosArgumentCount() == 1 && IsSwitch(DosArgument(0), 'T')) ReportHandlerTime();
    if (DosArgumentCount() < 1 || DosArgumentCount() > 2) Refuse("usage: FWSIM PROFILE [KEYS]");
    LoadProfile(DosArgument(0), LoadedProfile);
    if (DosArgumentCount() == 2) LoadKeyScript(DosArgument(1), LoadedProfile);

    EnterFlatFs();
    ResidentMachine& machine = StartMachine();
    Check(machine.bus.PlaceStores(machine.profile));
    if (const char* problem = machine.bus.LoadFlash(machine.profile.flashFile))
        Refuse(machine.profile.flashFile, problem);
    CheckRomWindow(machine.firmware);
    Check(machine.bus.StartLog(LogName));
    Check(machine.bus.StartScreenDump(machine.profile.screenDump));
    machine.bus.SetClock(machine.ports);
    machine.bus.SetDosContext(DosCurrentPsp(), DosInDosFlag());
    HookInterrupts(machine);

    Print("FWSIM: resident; flash ");
    PrintNumber(machine.profile.flashSize);
    Print(" bytes at ");
    PrintNumber(FlashStoreBase);
    Print(", ");
    PrintNumber(machine.profile.keyCount);
    Print(" scripted keys, log ");
    Print(LogName);
    Print("\r\n");
    DosStayResident(uint16_t(reinterpret_cast<uintptr_t>(__resident_paragraphs)));
}
