// PROBE.COM: exercises every call of the DOS binding and prints what it saw, one finding per line.
// PROBE <scenario> <exit code> [words...]; scenarios: checks, args, bios, flood, reenter, hang.
#include "platform/platform.h"

namespace {

// Placed by the linker script: the paragraphs the program's block was shrunk to.
extern "C" char __program_paragraphs[];

// Calls the services of the DOS binding and prints what came back, so that a test can compare the
// output as text. QuorinMain takes the scenario from the first argument and the exit code from the
// second, runs the scenario, prints EXIT and calls DosExit, after which the at-exit routines still
// print. Zero-terminated text goes through Print, while numbers are built in a local buffer and
// written with a counted length. The order of the checks matters, because CheckCarryIn relies on
// the handlers that CheckHandlers installs.
uint16_t Length(const char* text)
{
    uint16_t n = 0;
    while (text[n] != '\0') ++n;
    return n;
}

bool Same(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) ++a, ++b;
    // The loop stops at the first difference or at the end of a, so equality here means that both
    // strings ended together: "arg" does not match "args".
    return *a == *b;
}

void Print(const char* text) { DosWriteStdout(text, Length(text)); }

void EndLine() { Print("\r\n"); }

void PrintHex(uint32_t value, uint16_t digits)
{
    char text[8];
    // Fills from the right, four bits at a time: 0x1F with 4 digits gives F, 1, 0, 0 and prints
    // 001F. Higher digits of the value are dropped, and digits must not exceed the 8 places of
    // text.
    for (uint16_t i = 0; i < digits; ++i) text[digits - 1 - i] = "0123456789ABCDEF"[(value >> (4 * i)) & 15];
    DosWriteStdout(text, digits);
}

void PrintDecimal(uint32_t value)
{
    // Ten places hold the largest 32-bit value, 4294967295.
    char text[10];
    uint16_t n = 0;
    // The body runs once even for 0, which must print as "0" and not as nothing.
    do {
        text[sizeof text - 1 - n++] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    DosWriteStdout(text + sizeof text - n, n);
}

void PrintYesNo(bool value) { Print(value ? "yes" : "no"); }

uint8_t ParseExitCode(const char* text)
{
    uint16_t value = 0;
    // Stops at the first character that is not a digit, so an empty argument gives 0. Only the low
    // byte is returned: 255 stays 255, 256 becomes 0.
    for (; *text >= '0' && *text <= '9'; ++text) value = uint16_t(value * 10 + (*text - '0'));
    return uint8_t(value);
}

uint16_t CurrentPsp()
{
    Registers regs{};
    // Int 21h function 62h returns the segment of the running program's PSP in BX.
    regs.a.h = 0x62;
    CallInterrupt(0x21, regs);
    return regs.b.x;
}

// ---- scenario "args": every argument between brackets.
void ShowArguments()
{
    Print("ARGC ");
    PrintDecimal(DosArgumentCount());
    EndLine();
    for (uint16_t i = 0; i < DosArgumentCount(); ++i) {
        Print("ARG [");
        Print(DosArgument(i));
        Print("]");
        EndLine();
    }
    // The count itself is the first index past the end; the tests expect an empty string between
    // these brackets.
    Print("ARG past end [");
    Print(DosArgument(DosArgumentCount()));
    Print("]");
    EndLine();
}

// ---- scenario "checks".
void CheckUnknownFirmwareCall()
{
    // BX goes in as 0, so a BIOS that does not know the call and leaves BX alone prints 0000.
    Registers regs{};
    regs.a.x = 0xE800;
    CallInterrupt(0x15, regs);
    Print("E800 BX=");
    PrintHex(regs.b.x, 4);
    Print(" CF=");
    PrintDecimal(regs.carry);
    EndLine();
}

void CheckWideRegisters()
{
    Registers regs{};
    // Each register gets its own pattern in both halves, so a swapped register or a lost upper
    // half shows. A BIOS that refuses the call changes only AH, and A5A5E8FF comes back as
    // A5A586FF.
    regs.a.e = 0xA5A5E8FF;
    regs.b.e = 0x13579BDF;
    regs.c.e = 0x89ABCDEF;
    regs.d.e = 0x01234567;
    regs.si.e = 0xFEDCBA98;
    regs.di.e = 0x76543210;
    CallInterrupt(0x15, regs);
    Print("WIDE EAX=");
    PrintHex(regs.a.e, 8);
    Print(" EBX=");
    PrintHex(regs.b.e, 8);
    Print(" ECX=");
    PrintHex(regs.c.e, 8);
    Print(" EDX=");
    PrintHex(regs.d.e, 8);
    Print(" ESI=");
    PrintHex(regs.si.e, 8);
    Print(" EDI=");
    PrintHex(regs.di.e, 8);
    Print(" CF=");
    PrintDecimal(regs.carry);
    EndLine();
}

void CheckBufferAsDsSi()
{
    static char name[] = "C:PROBE.COM";
    static uint8_t fcb[37];
    Registers regs{};
    regs.a.x = 0x2900;  // parse a file name at DS:SI into the FCB at ES:DI
    regs.di.x = uint16_t(uintptr_t(fcb));
    // Taken before the call, because DOS moves SI past the name it parsed: the 11 characters of
    // "C:PROBE.COM" make SI+= print 11.
    uint16_t start = uint16_t(uintptr_t(name));
    CallInterruptWithBuffer(0x21, regs, name, sizeof name);
    Print("PARSE AL=");
    PrintHex(regs.a.l, 2);
    Print(" SI+=");
    PrintDecimal(uint16_t(regs.si.x - start));
    Print(" DRIVE=");
    // The first FCB byte is the drive, 3 for C:. The 11 bytes after it are name and extension
    // padded with blanks and have no terminator, hence the counted write below.
    PrintHex(fcb[0], 2);
    Print(" NAME=");
    DosWriteStdout(reinterpret_cast<const char*>(fcb + 1), 11);
    EndLine();
}

void CheckSegmentsComeBack()
{
    Registers regs{};
    regs.a.h = 0x2F;  // DTA address: ES:BX = PSP:0080 at start
    CallInterrupt(0x21, regs);
    Print("DTA ES=PSP:");
    // ES went in as 0, so a match shows that a segment register set by the interrupt reaches the
    // caller.
    PrintYesNo(regs.es == CurrentPsp());
    Print(" BX=");
    PrintHex(regs.b.x, 4);
    EndLine();
}

void CheckHandlers()
{
    DosIgnoreBreak();
    DosFailCriticalErrors();
    uint16_t psp = CurrentPsp();
    const uint8_t vectors[] = {0x23, 0x24};
    for (uint8_t vector : vectors) {
        Registers regs{};
        // Function 35h returns the handler of the vector in AL as ES:BX. Equal to the PSP, ES
        // shows that the handler lies in the program's own segment.
        regs.a.h = 0x35;
        regs.a.l = vector;
        CallInterrupt(0x21, regs);
        Print("VECTOR ");
        PrintHex(vector, 2);
        Print(" ours:");
        PrintYesNo(regs.es == psp);
        EndLine();
    }
    // Int 24h is called directly, without a disk error. The handler must answer 3 (fail) in AL and
    // keep the rest, so 11110000 becomes 11110003 and EBX stays as loaded.
    Registers critical{};
    critical.a.e = 0x11110000;
    critical.b.e = 0x22222222;
    CallInterrupt(0x24, critical);
    Print("INT24 EAX=");
    PrintHex(critical.a.e, 8);
    Print(" EBX=");
    PrintHex(critical.b.e, 8);
    EndLine();
    Registers brk{};
    brk.a.e = 0x33334444;
    CallInterrupt(0x23, brk);
    Print("INT23 EAX=");
    PrintHex(brk.a.e, 8);
    EndLine();
}

// Int 23h holds our bare IRET (CheckHandlers set it): carry must come back as it went in.
void CheckCarryIn()
{
    Print("IRET CF");
    // Both values are needed: a gateway that returned a fixed carry would still get one of them
    // right.
    const uint8_t carries[] = {1, 0};
    for (uint8_t carry : carries) {
        Registers regs{};
        regs.carry = carry;
        CallInterrupt(0x23, regs);
        Print(" ");
        PrintDecimal(carry);
        Print("->");
        PrintDecimal(regs.carry);
    }
    EndLine();
}

void CheckProcessor()
{
    Print("PROTECTED ");
    PrintDecimal(InProtectedMode());
    EndLine();
    Print("INTEL ");
    PrintDecimal(IsIntelProcessor());
    EndLine();
    // Bit 9 of the flags register is IF, set while interrupts are enabled.
    const uint32_t InterruptFlag = 1u << 9;
    // DisableInterrupts returns the flags from before it cleared IF, so each call also reads the
    // state the previous step left. Restoring whileOff must keep interrupts off, as in a nested
    // pair, and restoring before must turn them on again. The last restore undoes the clearing
    // done to read after.
    uint32_t before = DisableInterrupts();
    uint32_t whileOff = DisableInterrupts();
    RestoreInterrupts(whileOff);
    uint32_t stillOff = DisableInterrupts();
    RestoreInterrupts(before);
    uint32_t after = DisableInterrupts();
    RestoreInterrupts(after);
    Print("IF before=");
    PrintDecimal((before & InterruptFlag) != 0);
    Print(" off=");
    PrintDecimal((whileOff & InterruptFlag) != 0);
    Print(" restored-off=");
    PrintDecimal((stillOff & InterruptFlag) != 0);
    Print(" restored-on=");
    PrintDecimal((after & InterruptFlag) != 0);
    EndLine();
}

// The memory control block just below the PSP holds the size DOS keeps for the program.
void CheckProgramBlock()
{
    // The control block is one paragraph long, so it starts at the segment before the PSP, and its
    // size is the word at offset 3, low byte first. Like the other physical reads here, this runs
    // while flat mode is on.
    uint32_t mcb = LinearOfSegment(uint16_t(CurrentPsp() - 1));
    uint16_t paragraphs = uint16_t(ReadPhysByte(mcb + 3) | ReadPhysByte(mcb + 4) << 8);
    Print("BLOCK shrunk to link size:");
    PrintYesNo(paragraphs == uint16_t(uintptr_t(__program_paragraphs)));
    EndLine();
}

// A range of real-mode memory in paragraphs of 16 bytes; first is its segment.
struct Span {
    uint16_t first, paragraphs;
};

bool Overlap(Span a, Span b)
{
    // The sums are 32 bits wide, so that a span ending at the top of the segment range does not
    // wrap: F000h plus 1000h is 10000h. Spans that only touch do not overlap.
    return uint32_t(a.first) < uint32_t(b.first) + b.paragraphs && uint32_t(b.first) < uint32_t(a.first) + a.paragraphs;
}

// The program block and the three blocks of the real program's size must all be distinct memory.
void CheckMemory()
{
    const uint32_t sizes[] = {65536, 111, 17};
    uint16_t segments[3];
    Span spans[4] = {{CurrentPsp(), uint16_t(uintptr_t(__program_paragraphs))}};
    for (uint16_t i = 0; i < 3; ++i) {
        segments[i] = DosAllocate(sizes[i]);
        // Rounds up to whole paragraphs: 65536 bytes take 4096, 111 take 7 and 17 take 2.
        spans[i + 1] = {segments[i], uint16_t((sizes[i] + 15) / 16)};
        Print("ALLOC ");
        PrintDecimal(sizes[i]);
        Print(" got a block:");
        PrintYesNo(segments[i] != 0);
        EndLine();
    }
    bool apart = true;
    for (uint16_t i = 0; i < 4; ++i) {
        for (uint16_t j = i + 1; j < 4; ++j) apart = apart && !Overlap(spans[i], spans[j]);
    }
    Print("ALLOC apart from each other and the program:");
    PrintYesNo(apart);
    EndLine();
    for (uint16_t segment : segments) DosFree(segment);
    // With the three blocks freed, the same request must land on the same segment as before; a
    // block that was not given back would push it elsewhere.
    uint16_t again = DosAllocate(65536);
    Print("FREE reused:");
    PrintYesNo(again == segments[0]);
    EndLine();
    DosFree(again);
    // 0 is what DosAllocate returns on failure. This call prints nothing itself; the lines that
    // follow show that the program went on.
    DosFree(0);
    // 655360 is the whole 640 KB of conventional memory, part of which is in use. 1048576 bytes
    // are 65536 paragraphs, a count that would become 0 if cut to 16 bits.
    const uint32_t tooLarge[] = {655360, 1048576};
    for (uint32_t bytes : tooLarge) {
        Print("ALLOC ");
        PrintDecimal(bytes);
        Print(" segment=");
        PrintHex(DosAllocate(bytes), 4);
        EndLine();
    }
}

// A20 is closed first, so that leaving flat mode has a closed gate to restore.
void CheckFlatMode()
{
    const uint16_t FastA20Port = 0x92;
    const uint8_t A20Bit = 0x02;
    uint8_t original = InPort8(FastA20Port);
    OutPort8(FastA20Port, uint8_t(original & ~A20Bit));
    uint8_t before = InPort8(FastA20Port);
    SetFlatMode(true);
    uint8_t during = InPort8(FastA20Port);
    // These two addresses differ only in bit 20, so with A20 closed the second write would land on
    // the first. Reading back two different values proves the gate open.
    WritePhysDword(0x01600000, 0x11223344);
    WritePhysDword(0x01700000, 0x55667788);
    // Byte, dword and byte overlap no address but fill 01F00000 to 01F00005 with A5 0D F0 FE CA
    // 5A. The dword read at 01F00000 is therefore FEF00DA5, and the unaligned write is checked
    // across both dwords.
    WritePhysByte(0x01F00000, 0xA5);
    WritePhysDword(0x01F00001, 0xCAFEF00D);
    WritePhysByte(0x01F00005, 0x5A);
    Print("PHYS 01600000=");
    PrintHex(ReadPhysDword(0x01600000), 8);
    Print(" 01700000=");
    PrintHex(ReadPhysDword(0x01700000), 8);
    Print(" 01F00000=");
    PrintHex(ReadPhysDword(0x01F00000), 8);
    Print(" 01F00004=");
    PrintHex(ReadPhysDword(0x01F00004), 8);
    Print(" byte 01F00002=");
    PrintHex(ReadPhysByte(0x01F00002), 2);
    EndLine();
    CheckProgramBlock();
    SetFlatMode(false);
    // Read before the original value goes back, since the question is whether SetFlatMode(false)
    // closed the gate again by itself.
    uint8_t after = InPort8(FastA20Port);
    OutPort8(FastA20Port, original);
    Print("A20 closed before:");
    PrintYesNo((before & A20Bit) == 0);
    Print(" open in flat mode:");
    PrintYesNo((during & A20Bit) != 0);
    Print(" port 92h restored:");
    PrintYesNo(after == before);
    EndLine();
}

void CheckFiles()
{
    static uint8_t data[400];
    int16_t missing = DosOpenFile("MISSING.BIN");
    Print("OPEN missing=");
    PrintDecimal(missing == -1);
    EndLine();
    int16_t handle = DosOpenFile("DATA.BIN");
    uint16_t block = DosAllocate(1024);
    // The offset of 5 makes the destination start off a paragraph boundary.
    uint32_t linear = LinearOfSegment(block) + 5;
    // Asks for more than the test's file of 300 bytes holds; the result must be the number of
    // bytes read, 300.
    int32_t intoBlock = DosReadFileToLinear(handle, linear, 400);
    bool rewound = DosSeekFile(handle, 0);
    // Two reads of 200 give 200 and 100, and a third at the end of the file gives 0 and leaves
    // data as it was.
    int32_t first = DosReadFile(handle, data, 200);
    int32_t second = DosReadFile(handle, data + 200, 200);
    int32_t atEnd = DosReadFile(handle, data, 200);
    bool seekTail = DosSeekFile(handle, 250);
    // From offset 250 only 50 bytes remain. They land at the same offset in data, so the
    // comparison below still holds.
    int32_t tail = DosReadFile(handle, data + 250, 200);
    DosCloseFile(handle);
    int32_t closed = DosReadFile(handle, data, 1);
    Print("READ linear=");
    PrintDecimal(uint32_t(intoBlock));
    Print(" rewind=");
    PrintDecimal(rewound);
    Print(" parts=");
    PrintDecimal(uint32_t(first));
    Print(",");
    PrintDecimal(uint32_t(second));
    Print(",");
    PrintDecimal(uint32_t(atEnd));
    Print(" seek=");
    PrintDecimal(seekTail);
    Print(" tail=");
    PrintDecimal(uint32_t(tail));
    Print(" closed=");
    // Printed as text because PrintDecimal is unsigned and would show -1 as 4294967295.
    Print(closed == -1 ? "-1" : "not -1");
    EndLine();
    SetFlatMode(true);
    uint32_t sum = 0;
    bool same = true;
    // Compares the two ways of reading byte by byte, while the sum lets the test check the content
    // against its own copy of the file.
    for (uint16_t i = 0; i < 300; ++i) {
        uint8_t fromBlock = ReadPhysByte(linear + i);
        sum += fromBlock;
        same = same && fromBlock == data[i];
    }
    SetFlatMode(false);
    DosFree(block);
    Print("DATA sum=");
    PrintDecimal(sum);
    Print(" block equals program copy:");
    PrintYesNo(same);
    EndLine();
}

void RunChecks()
{
    CheckUnknownFirmwareCall();
    CheckWideRegisters();
    CheckBufferAsDsSi();
    CheckSegmentsComeBack();
    CheckHandlers();
    CheckCarryIn();
    CheckProcessor();
    CheckMemory();
    CheckFlatMode();
    CheckFiles();
}

// ---- scenario "bios": answers of int 15h and int 16h, to compare with a resident handler in front.
struct BiosQuestion {
    const char* name;
    uint8_t vector;
    uint16_t ax;
};

const BiosQuestion BiosQuestions[] = {
    {"INT15 8800", 0x15, 0x8800},  // extended memory size
    {"INT15 E801", 0x15, 0xE801},  // memory above 16 MB
    {"INT15 C000", 0x15, 0xC000},  // system configuration
    {"INT15 E800", 0x15, 0xE800},  // the notebook's board identifier
    {"INT16 0200", 0x16, 0x0200},  // shift flags
};

void ShowBiosAnswers()
{
    for (const BiosQuestion& question : BiosQuestions) {
        // Zeroed for every question, so that a register the BIOS leaves alone prints 0000 and not
        // the previous answer.
        Registers regs{};
        regs.a.x = question.ax;
        CallInterrupt(question.vector, regs);
        Print(question.name);
        Print(" AX=");
        PrintHex(regs.a.x, 4);
        Print(" BX=");
        PrintHex(regs.b.x, 4);
        Print(" CX=");
        PrintHex(regs.c.x, 4);
        Print(" DX=");
        PrintHex(regs.d.x, 4);
        Print(" CF=");
        PrintDecimal(regs.carry);
        EndLine();
    }
}

// ---- at-exit scenarios.
void FirstAtExit() { Print("ATEXIT first\r\n"); }
void SecondAtExit() { Print("ATEXIT second\r\n"); }

// Counts runs, not registrations, so the last number printed shows how many of the flood's entries
// the list kept.
uint16_t floodRuns;
void FloodAtExit()
{
    ++floodRuns;
    Print("ATEXIT flood ");
    PrintDecimal(floodRuns);
    EndLine();
}

void ExitFromAtExit()
{
    Print("ATEXIT exits with 9\r\n");
    // Leaves from inside an at-exit routine: the routines still waiting must run once, and 9
    // replaces the code first passed to DosExit.
    DosExit(9);
}

}  // namespace

void QuorinMain()
{
    const char* scenario = DosArgument(0);
    uint8_t code = ParseExitCode(DosArgument(1));
    if (Same(scenario, "args")) {
        ShowArguments();
    } else if (Same(scenario, "checks")) {
        DosAtExit(FirstAtExit);
        DosAtExit(SecondAtExit);
        RunChecks();
    } else if (Same(scenario, "bios")) {
        ShowBiosAnswers();
    } else if (Same(scenario, "flood")) {
        DosAtExit(FirstAtExit);
        // Many more than the list can hold, so that the surplus must be dropped without harming
        // the entry made first.
        for (uint16_t i = 0; i < 40; ++i) DosAtExit(FloodAtExit);
    } else if (Same(scenario, "reenter")) {
        DosAtExit(FirstAtExit);
        // Registered between the other two because the last one in runs first: one routine has
        // then finished and one is still due when this one exits.
        DosAtExit(ExitFromAtExit);
        DosAtExit(SecondAtExit);
    } else if (Same(scenario, "hang")) {
        for (;;) {}
    }
    // Printed before DosExit, so the at-exit lines follow it. A scenario name that matches nothing
    // gets straight here.
    Print("EXIT ");
    PrintDecimal(code);
    EndLine();
    DosExit(code);
}
