// The run on the stand-in DOS, one line each on port E9h: the files from the floppy, FWSIM.COM made
// resident, QUORIN.COM run with its bytes unchanged until it ends or the machine halts, what it left,
// the limits dropped under it, the timer's ticks and channel 2 as it left it, the binding's bulk calls
// right after calls that dropped the limits, the counts its timer waits program, then every file a
// program wrote.
#include "engine/flash_transfer.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tests/bochs/dos/dos_entry.h"
#include "tests/bochs/dos/stand_in_dos.h"
#include "tests/bochs/harness/bare_machine.h"
#include "tools/firmware_sim/flat_memory.h"

// Placed by harness.ld: the sectors after the boot sector that hold the stand-in itself.
extern "C" char __load_sectors[];

namespace {

enum : uint16_t { FastA20Port = 0x92, SectorBytes = 512, SectorsPerTrack = 18 };
enum : uint8_t { A20Bit = 0x02, ResetBit = 0x01 };
enum : uint8_t {
    DosVector = 0x21,
    FirmwareVector = 0x15,
    KeyboardVector = 0x16,
    SingleStepVector = 0x01,
    TimerVector = 0x08
};
// Conventional memory: the environment at 0060h, this program at 07C0h, the programs' blocks from
// 1800h to below the BIOS's extended data.
enum : uint16_t { EnvironmentSegment = 0x0060, ArenaFirst = 0x1800, ArenaEnd = 0x9F00 };

// The floppy's directory, in the sector after the stand-in: the two programs' command tails, then the
// files, each from a sector of its own.
struct [[gnu::packed]] DirectoryEntry {
    char name[16];
    uint32_t size;
    uint32_t firstSector;
    uint8_t unused[8];
};
struct [[gnu::packed]] Directory {
    char simulatorTail[64];
    char quorinTail[64];
    DirectoryEntry entries[(SectorBytes - 128) / sizeof(DirectoryEntry)];
};
static_assert(sizeof(Directory) == SectorBytes, "one sector");

alignas(4) uint8_t sectors[SectorsPerTrack * SectorBytes];
Directory directory;
const uint8_t FloppyDrive = 0;

void EndLine() { Print("\n"); }

void SetVector(uint8_t vector, void (*handler)())
{
    FlatWrite32(uint32_t(vector) * 4, uint32_t(ProgramSegment()) << 16 | uint16_t(uintptr_t(handler)));
}

// `count` sectors from `first`, at most to the end of its track, into `sectors`.
bool ReadSectors(uint16_t first, uint8_t count)
{
    Registers regs{};
    regs.a.h = 0x02;
    regs.a.l = count;
    regs.c.h = uint8_t(first / (2 * SectorsPerTrack));
    regs.c.l = uint8_t(first % SectorsPerTrack + 1);
    regs.d.h = uint8_t(first / SectorsPerTrack % 2);
    regs.d.l = FloppyDrive;
    regs.b.x = uint16_t(uintptr_t(sectors));
    CallInterrupt(0x13, regs);
    return !regs.carry;
}

bool LoadFile(const DirectoryEntry& entry, uint32_t to)
{
    uint32_t left = entry.size;
    for (uint16_t sector = uint16_t(entry.firstSector); left > 0;) {
        const uint8_t count = uint8_t(SectorsPerTrack - sector % SectorsPerTrack);
        if (!ReadSectors(sector, count)) return false;
        const uint32_t bytes = uint32_t(count) * SectorBytes < left ? uint32_t(count) * SectorBytes : left;
        FlatCopyOut(sectors, to, uint16_t(bytes));
        to += bytes;
        left -= bytes;
        sector = uint16_t(sector + count);
    }
    return true;
}

void CaseFloppy()
{
    Print("floppy:");
    const uint16_t directorySector = uint16_t(uintptr_t(__load_sectors) + 1);
    if (!ReadSectors(directorySector, 1)) {
        Print(" cannot read the directory\n");
        ShutDown();
    }
    FlatCopyIn(ProgramLinear(sectors), &directory, sizeof directory);
    for (const DirectoryEntry& entry : directory.entries) {
        if (entry.name[0] == '\0') break;
        const uint8_t file = CreateFile(entry.name);
        if (file == NoFile || entry.size > FileCapacity || !LoadFile(entry, FileAddress(file))) {
            Print(" cannot load ");
            Print(entry.name);
            EndLine();
            ShutDown();
        }
        dosFiles[file].size = entry.size;
        Print(" ");
        Print(entry.name);
    }
    EndLine();
}

// PATH, then the program's own path after the word count 1.
void PutEnvironment()
{
    static const char text[] = "PATH=C:\\\0\0\1\0C:\\PROGRAM.COM";
    FlatCopyOut(text, LinearOfSegment(EnvironmentSegment), sizeof text);
}

// A PSP at the start of the largest free block, the .COM's bytes unchanged at offset 100h, its tail at
// 80h; then it runs until it ends or stays resident.
bool RunCom(const char* name, const char* tail, uint8_t console)
{
    const uint8_t file = FindFile(name);
    uint16_t paragraphs;
    const uint16_t psp = AllocateLargest(0, paragraphs);
    if (file == NoFile || psp == 0 || paragraphs < 0x1000) return false;
    const uint32_t base = LinearOfSegment(psp);
    FlatFill(base, 0, 0x100);
    FlatWrite8(base, 0xCD);  // INT 20h
    FlatWrite8(base + 1, 0x20);
    FlatWrite8(base + 2, uint8_t(psp + paragraphs));
    FlatWrite8(base + 3, uint8_t((psp + paragraphs) >> 8));
    FlatWrite8(base + 0x2C, uint8_t(EnvironmentSegment));
    FlatWrite8(base + 0x2D, uint8_t(EnvironmentSegment >> 8));
    uint8_t length = 0;
    while (tail[length] != '\0' && length < 126) {
        FlatWrite8(base + 0x81 + length, uint8_t(tail[length]));
        ++length;
    }
    FlatWrite8(base + 0x80, length);
    FlatWrite8(base + 0x81 + length, '\r');
    FlatMove(FileAddress(file), base + 0x100, dosFiles[file].size);
    consoleFile = console;
    currentPsp = psp;
    programSegment = psp;
    RunProgram(psp);
    return true;
}

void PrintLimits(const char* const (&limits)[3])
{
    Print("limits GS ");
    Print(limits[0]);
    Print(", DS ");
    Print(limits[1]);
    Print(", ES ");
    Print(limits[2]);
}

void CaseSimulator()
{
    Print("FWSIM.COM ");
    Print(directory.simulatorTail);
    Print(": ");
    if (!RunCom("FWSIM.COM", directory.simulatorTail, CreateFile("FWSIM.TXT"))) {
        Print("cannot start\n");
        ShutDown();
    }
    Print(programEnd.resident ? "resident" : "ended");
    Print(", exit code ");
    PrintDecimal(programEnd.code);
    EndLine();
    if (!programEnd.resident) ShutDown();
    simulatorLog = FindFile("FWSIM.LOG");
    // Its answers come back with DS and ES at 64 KB limits, as from a firmware that switches modes.
    wrapped15 = FlatRead32(FirmwareVector * 4);
    wrapped16 = FlatRead32(KeyboardVector * 4);
    SetVector(FirmwareVector, FirmwareWrapper15);
    SetVector(KeyboardVector, FirmwareWrapper16);
    wrappedTimer = FlatRead32(TimerVector * 4);
    SetVector(TimerVector, TimerWrapper);
}

void SetA20(bool open)
{
    const uint8_t port = InPort8(FastA20Port);
    OutPort8(FastA20Port, uint8_t((open ? port | A20Bit : port & ~A20Bit) & ~ResetBit));
}

void PrintMachineState(uint8_t fastA20, bool wraps, const char* const (&limits)[3])
{
    Print("port 92h ");
    PrintHex(fastA20, 2);
    Print(", A20 ");
    Print(wraps ? "wraps" : "open");
    Print(", ");
    PrintLimits(limits);
}

enum : uint16_t { TimerModePort = 0x43, Channel2DataPort = 0x42 };
enum : uint8_t {
    LatchChannel2 = 0x80,
    // Channel 2, low then high byte, mode 2, binary: not what the program's waits use, so the status
    // read back afterwards shows whether it programmed the channel.
    Channel2RateGenerator = 0xB4,
    // Read-back of channel 2's status alone.
    ReadBackChannel2Status = 0xE8,
};

uint32_t TimeStampLow()
{
    uint32_t low, high;
    // RDTSC: Bochs counts it by the instructions run, as it counts the emulated time.
    asm volatile("rdtsc" : "=a"(low), "=d"(high));
    return low;
}

// With A20 closed, as DOS without HIMEM has it, so that leaving flat mode has something to put back.
// The limit drops, the timer's ticks and the emulated time are counted from the program's start to its
// end; channel 2 is read back right after it.
void CaseQuorin()
{
    SetA20(false);
    OutPort8(TimerModePort, Channel2RateGenerator);
    const char* before[3] = {LimitOf(Segment::Gs), LimitOf(Segment::Ds), LimitOf(Segment::Es)};
    Print("before QUORIN.COM: ");
    PrintMachineState(InPort8(FastA20Port), A20Wraps(), before);
    EndLine();
    Print("QUORIN.COM ");
    Print(directory.quorinTail);
    Print(": ");
    gsLimits.watched = true;
    entryCounts = EntryCounts{};
    const uint32_t start = TimeStampLow();
    const bool started = RunCom("QUORIN.COM", directory.quorinTail, CreateFile("CONSOLE.TXT"));
    const uint32_t instructions = TimeStampLow() - start;
    const EntryCounts counts = entryCounts;
    gsLimits.watched = false;
    if (!started) {
        Print("cannot start\n");
        ShutDown();
    }
    OutPort8(TimerModePort, ReadBackChannel2Status);
    const uint8_t channel2 = InPort8(Channel2DataPort);
    if (haltedOn != nullptr) {
        EndHaltedProgram();
        Print("halted on ");
        Print(haltedOn);
    } else {
        Print("exit code ");
        PrintDecimal(programEnd.code);
    }
    EndLine();
    Print("GS at QUORIN.COM's DOS calls:");
    for (uint8_t i = 0; i < gsLimits.count; ++i) {
        Print(" ");
        Print(gsLimits.limits[i]);
    }
    EndLine();
    Print("at QUORIN.COM's exit: ");
    PrintMachineState(programEnd.fastA20, programEnd.wraps, programEnd.limits);
    EndLine();
    Print("limits dropped while QUORIN.COM ran: after DOS calls ");
    PrintDecimal(counts.dosDrops);
    Print(", after firmware calls ");
    PrintDecimal(counts.firmwareDrops);
    EndLine();
    Print("while QUORIN.COM ran: instructions ");
    PrintDecimal(instructions);
    Print(", timer ticks ");
    PrintDecimal(counts.timerTicks);
    Print(", of them in its own code ");
    PrintDecimal(counts.ticksInProgram);
    Print("; its DOS and firmware calls with interrupts disabled ");
    PrintDecimal(counts.callsInterruptsOff);
    EndLine();
    Print("timer channel 2 status after QUORIN.COM: ");
    PrintHex(channel2, 2);
    EndLine();
}

volatile uint32_t sink;

// A call that leaves DS and ES at 64 KB, as DOS may, then one bulk call of the binding.
struct BulkCall {
    const char* name;
    void (*call)();
};

const BulkCall BulkCalls[] = {
    {"CopyPhysical", [] { CopyPhysical(ReadBackArea, NewImageArea, 0x20001); }},
    {"SamePhysical", [] { sink = SamePhysical(ReadBackArea, NewImageArea, 0x20001); }},
    {"SumPhysicalDwords", [] { sink = SumPhysicalDwords(NewImageArea, 0x20000); }},
    {"FillPhysical", [] { FillPhysical(SavedBiosArea, 0xA5, 0x20001); }},
};

void DosCall()
{
    Registers regs{};
    regs.a.h = 0x19;
    CallInterrupt(DosVector, regs);
}

void FirmwareCall()
{
    Registers regs{};
    regs.a.h = 0x88;
    CallInterrupt(FirmwareVector, regs);
}

void CaseBulkCallsAfterDroppedLimits()
{
    static const BulkCall Droppers[] = {{"DOS", DosCall}, {"firmware", FirmwareCall}};
    SetFlatMode(true);
    for (const BulkCall& dropper : Droppers) {
        Print("flat mode, each bulk call right after a ");
        Print(dropper.name);
        Print(" call:");
        for (const BulkCall& bulk : BulkCalls) {
            dropper.call();
            const char* dropped[3] = {LimitOf(Segment::Gs), LimitOf(Segment::Ds), LimitOf(Segment::Es)};
            Print(" ");
            Print(bulk.name);
            Print(" (DS ");
            Print(dropped[1]);
            Print(", ES ");
            Print(dropped[2]);
            Print(") ");
            Print(RunGuarded(bulk.call) ? "ok" : LastFault());
        }
        EndLine();
    }
    SetFlatMode(false);
}

// The count each wait writes to timer channel 2, as the single-step trap sees the OUTs to port 42h.
void CaseTimerCounts()
{
    EnableTimerGate();
    trapCount = 0;
    SetVector(SingleStepVector, TrapEntry);
    asm volatile("pushfw\n\torw $0x100, (%%esp)\n\tpopfw" ::: "memory", "cc");
    DelayMs(2);
    WaitTimerTicks(0x1234);
    asm volatile("pushfw\n\tandw $0xFEFF, (%%esp)\n\tpopfw" ::: "memory", "cc");
    Print("timer channel 2 counts written by DelayMs(2), WaitTimerTicks(1234h):");
    for (uint16_t i = 0; i + 1 < trapCount; i += 2) {
        Print(" ");
        PrintHex(uint32_t(trapBytes[i + 1]) << 8 | trapBytes[i], 4);
    }
    EndLine();
    // Counting on below zero, the channel says how long ago its count ran out; no interrupt between.
    const uint32_t flags = DisableInterrupts();
    WaitTimerTicks(0x1234);
    OutPort8(TimerModePort, LatchChannel2);
    const uint8_t low = InPort8(Channel2DataPort);
    const uint16_t count = uint16_t(InPort8(Channel2DataPort) << 8 | low);
    RestoreInterrupts(flags);
    Print("timer channel 2 right after WaitTimerTicks(1234h) returned: ");
    PrintHex(count, 4);
    EndLine();
}

// Each file a program wrote: a line with its name and size, then its bytes as they are.
void SendWrittenFiles()
{
    for (uint8_t file = 0; file < dosFileCount; ++file) {
        if (!dosFiles[file].written) continue;
        Print("file ");
        Print(dosFiles[file].name);
        Print(" ");
        PrintDecimal(dosFiles[file].size);
        EndLine();
        for (uint32_t done = 0; done < dosFiles[file].size; done += sizeof sectors) {
            const uint32_t left = dosFiles[file].size - done;
            const uint16_t piece = left < sizeof sectors ? uint16_t(left) : uint16_t(sizeof sectors);
            FlatCopyIn(FileAddress(file) + done, sectors, piece);
            uint32_t from = NearOffset(sectors), count = piece;
            // The bytes as they are, one OUT each.
            asm volatile("rep outsb" : "+S"(from), "+c"(count) : "d"(uint16_t(0xE9)) : "memory");
        }
        EndLine();
    }
}

}  // namespace

// A program's fault ends the machine: what the programs wrote until then comes back all the same.
void AfterUnguardedFault() { SendWrittenFiles(); }

void RunCases()
{
    SetUpDropTable();
    EnterFlatFs();
    SetVector(DosVector, DosEntry);
    SetArena(ArenaFirst, ArenaEnd);
    PutEnvironment();
    CaseFloppy();
    CaseSimulator();
    CaseQuorin();
    CaseBulkCallsAfterDroppedLimits();
    CaseTimerCounts();
    SendWrittenFiles();
}
