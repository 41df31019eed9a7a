// The cases, one line each on port E9h, in the order they must run: segment limits and A20 carry over
// from one case to the next, as they do in the machine.
#include "engine/flash_transfer.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "tests/bochs/harness/bare_machine.h"
#include "tools/firmware_sim/flat_memory.h"

namespace {

enum : uint16_t { FastA20Port = 0x92 };
// Bit 0 of port 92h resets the machine when written as 1, so SetA20 clears it in whatever it
// writes back.
enum : uint8_t { A20Bit = 0x02, ResetBit = 0x01 };
// The BIOS's count of timer interrupts, 18.2 a second.
enum : uint32_t { BiosTickCount = 0x046C };
// Below the boot sector, free on a bare machine; FFFF:1010 is the same byte with A20 closed.
enum : uint32_t { WrapLow = 0x00001000, WrapHigh = 0x00101000 };
// FFFF:1010 is FFFF0h + 1010h = 101000h, which is WrapHigh. With A20 closed, bit 20 is dropped and
// the same access reaches 1000h, which is WrapLow.
enum : uint16_t { WrapSegment = 0xFFFF, WrapOffset = 0x1010 };
// Beyond the last work area.
enum : uint32_t { WorkAreasEnd = ReadBackArea + WorkAreaSpacing };
enum : uint16_t { ProgramBytes = 4099 };  // a dword count and three bytes

uint8_t pattern[ProgramBytes];
// One guard byte each side of what a copy fills.
uint8_t received[ProgramBytes + 2];

// Volatile, so the compiler must perform each store and cannot discard a read whose value nobody
// looks at.
volatile uint32_t sink;

void EndLine() { Print("\n"); }

void PrintByte(uint8_t value) { PrintHex(value, 2); }

void PrintDword(uint32_t value) { PrintHex(value, 8); }

// `digits` is the width of the value: 2 for a byte, 8 for a dword. The address is printed with 8
// either way.
void PrintAt(uint32_t address, uint32_t value, uint8_t digits)
{
    PrintHex(address, 8);
    Print("=");
    PrintHex(value, digits);
}

void PrintYesNo(bool value) { Print(value ? "yes" : "no"); }

void PrintLimits()
{
    Print("limits GS ");
    Print(LimitOf(Segment::Gs));
    Print(", DS ");
    Print(LimitOf(Segment::Ds));
    Print(", ES ");
    Print(LimitOf(Segment::Es));
    Print(", FS ");
    Print(LimitOf(Segment::Fs));
}

// Reads the port first and changes only the A20 bit, so that the other bits keep their state. For
// example, 00h becomes 02h on opening, and 02h becomes 00h on closing.
void SetA20(bool open)
{
    const uint8_t port = InPort8(FastA20Port);
    OutPort8(FastA20Port, uint8_t((open ? port | A20Bit : port & ~A20Bit) & ~ResetBit));
}

// What a guarded call did: "ok" or the exception it raised.
const char* Outcome(void (*call)()) { return RunGuarded(call) ? "ok" : LastFault(); }

// A write above 1 MB lands on the byte 1 MB lower exactly when A20 is closed.
void PrintWrap(uint8_t marker)
{
    // The low byte first gets the complement, so an old value there cannot pass for a wrap. With
    // marker A5h, 0000:1000 holds 5Ah; it then reads A5h if the second write wrapped and 5Ah if it
    // did not. Both far addresses have 16-bit offsets, so this works without flat mode.
    FarWriteByte(0, uint16_t(WrapLow), uint8_t(~marker));
    FarWriteByte(WrapSegment, WrapOffset, marker);
    Print("FFFF:1010 written ");
    PrintByte(marker);
    Print(", 0000:1000 reads ");
    PrintByte(FarReadByte(0, uint16_t(WrapLow)));
}

void FillPattern()
{
    // i * 7 alone repeats every 256 bytes; the second term moves each 256-byte page on by 13, so
    // data shifted by a page shows up. Byte 0 is 3, byte 256 is 16.
    for (uint16_t i = 0; i < ProgramBytes; ++i) pattern[i] = uint8_t(i * 7 + (i >> 8) * 13 + 3);
}

// "same" or where `received` (past its guard byte) first differs from `expected`, and whether the
// guard bytes are untouched.
void PrintReceived(const uint8_t* expected, uint8_t xorWith)
{
    // received[0] is the leading guard, so byte i of the data sits at received[i + 1]. `xorWith`
    // lets a caller expect the pattern inverted without keeping a second buffer.
    uint16_t i = 0;
    while (i < ProgramBytes && received[i + 1] == uint8_t(expected[i] ^ xorWith)) ++i;
    if (i == ProgramBytes) {
        Print("same");
    } else {
        Print("differs at +");
        PrintDecimal(i);
    }
    Print(", guard bytes ");
    Print(received[0] == 0xEE && received[ProgramBytes + 1] == 0xEE ? "kept" : "overwritten");
}

// Overwrites the data as well as the guards, so that bytes left by an earlier case cannot pass for
// a fresh copy.
void ClearReceived()
{
    for (uint8_t& byte : received) byte = 0xEE;
}

struct GuardedCall {
    const char* name;
    void (*call)();
};

// Has to come before any case that switches flat mode, since it records the limits the machine
// arrives with.
void CaseLimitsAtStart()
{
    Print("limits before flat mode: ");
    PrintLimits();
    EndLine();
}

// The work areas lie far above 1 MB, so with 64 KB limits each of these calls should raise an
// exception. RunGuarded catches it, and the line lists the outcome by name instead of the run
// ending at the first one.
void CaseBindingWithoutFlatMode()
{
    // The lambdas capture nothing, which is what lets them convert to the plain function pointers
    // RunGuarded takes.
    static const GuardedCall calls[] = {
        {"ReadPhysByte", [] { sink = ReadPhysByte(NewImageArea); }},
        {"ReadPhysDword", [] { sink = ReadPhysDword(NewImageArea); }},
        {"WritePhysByte", [] { WritePhysByte(NewImageArea, 1); }},
        {"WritePhysDword", [] { WritePhysDword(NewImageArea, 1); }},
        {"CopyPhysical", [] { CopyPhysical(ReadBackArea, NewImageArea, 16); }},
        {"SamePhysical", [] { sink = SamePhysical(ReadBackArea, NewImageArea, 16); }},
        {"SumPhysicalDwords", [] { sink = SumPhysicalDwords(NewImageArea, 16); }},
        {"FillPhysical", [] { FillPhysical(NewImageArea, 0, 16); }},
        {"WriteProgramToPhysical", [] { WriteProgramToPhysical(NewImageArea, pattern, 16); }},
        {"ReadPhysicalToProgram", [] { ReadPhysicalToProgram(received, NewImageArea, 16); }},
    };
    Print("binding without flat mode:");
    for (const GuardedCall& call : calls) {
        Print(" ");
        Print(call.name);
        Print(" ");
        Print(Outcome(call.call));
    }
    EndLine();
}

// Leaves A20 closed on purpose: CaseFlatModeOn starts from that state and CaseFlatModeOff looks
// for it again.
void CaseA20ClosedWraps()
{
    SetA20(false);
    Print("A20 closed, real mode: ");
    PrintWrap(0xA5);
    EndLine();
}

void CaseFlatModeOn()
{
    const uint8_t before = InPort8(FastA20Port);
    SetFlatMode(true);
    // Read at once and kept, so the line shows the port on both sides of the switch.
    const uint8_t during = InPort8(FastA20Port);
    Print("flat mode on from A20 closed: port 92h ");
    PrintByte(before);
    Print(" -> ");
    PrintByte(during);
    Print(", ");
    PrintLimits();
    EndLine();
}

void CaseA20OpenInFlatMode()
{
    // With A20 open the two bytes are separate and read 11h and 22h. Were it closed, the second
    // write would land on the first and both would read 22h. The far read at the end must agree
    // with the high byte, as it names the same address.
    WritePhysByte(WrapLow, 0x11);
    WritePhysByte(WrapHigh, 0x22);
    Print("A20 open in flat mode: ");
    PrintAt(WrapLow, ReadPhysByte(WrapLow), 2);
    Print(" ");
    PrintAt(WrapHigh, ReadPhysByte(WrapHigh), 2);
    Print(" FFFF:1010=");
    PrintByte(FarReadByte(WrapSegment, WrapOffset));
    EndLine();
}

// Each work area's first and last dword, and a dword across the end of the last.
void CaseSingleAccesses()
{
    static const uint32_t addresses[] = {
        NewImageArea, SavedBiosArea - 4, SavedBiosArea,    ReadBackArea - 4,
        ReadBackArea, WorkAreasEnd - 4,  WorkAreasEnd - 2,
    };
    for (uint32_t address : addresses) {
        // The value depends on the address, so an access that lands elsewhere is visible. At
        // 01600000h it is A4A3F00Fh, whose bytes read 0F F0 A3 A4, lowest first; setting byte 3 to
        // EEh then gives EEA3F00Fh.
        WritePhysDword(address, address ^ 0xA5C3F00F);
        Print("dword at ");
        PrintHex(address, 8);
        Print(": ");
        PrintDword(ReadPhysDword(address));
        Print(", bytes");
        for (uint8_t i = 0; i < 4; ++i) {
            Print(" ");
            PrintByte(ReadPhysByte(address + i));
        }
        WritePhysByte(address + 3, 0xEE);
        Print("; byte 3 := EE: ");
        PrintDword(ReadPhysDword(address));
        EndLine();
    }
}

void CaseProgramToPhysical()
{
    // An odd start address keeps the bulk copy off dword alignment. The guards here are in
    // physical memory, and the result is fetched byte by byte, so an error in a bulk read cannot
    // hide one in the bulk write.
    const uint32_t address = NewImageArea + 1;
    WritePhysByte(address - 1, 0xEE);
    WritePhysByte(address + ProgramBytes, 0xEE);
    WriteProgramToPhysical(address, pattern, ProgramBytes);
    received[0] = ReadPhysByte(address - 1);
    // Runs one step past the data on purpose: at i = 4099 it fetches the trailing guard into
    // received[4100], where PrintReceived looks for it.
    for (uint16_t i = 0; i <= ProgramBytes; ++i) received[i + 1] = ReadPhysByte(address + i);
    Print("WriteProgramToPhysical 4099 bytes to 01600001, read back by ReadPhysByte: ");
    PrintReceived(pattern, 0);
    EndLine();
}

void CasePhysicalToProgram()
{
    // The block ends exactly at the end of the last work area: 01F00000h - 1003h = 01EFEFFDh. Its
    // bytes are the inverted pattern, so the data of the previous case would not match.
    const uint32_t address = WorkAreasEnd - ProgramBytes;
    for (uint16_t i = 0; i < ProgramBytes; ++i) WritePhysByte(address + i, uint8_t(pattern[i] ^ 0xFF));
    ClearReceived();
    ReadPhysicalToProgram(received + 1, address, ProgramBytes);
    Print("ReadPhysicalToProgram 4099 bytes from 01EFEFFD, written by WritePhysByte: ");
    PrintReceived(pattern, 0xFF);
    EndLine();
}

void CaseFillAndSum()
{
    WritePhysByte(SavedBiosArea, 0x11);
    WritePhysByte(SavedBiosArea + WorkAreaSpacing - 1, 0x11);
    // Fills all but the first and last byte of the area, so the four bytes printed should be 11,
    // C3, C3, 11.
    FillPhysical(SavedBiosArea + 1, 0xC3, WorkAreaSpacing - 2);
    Print("FillPhysical 2FFFFE bytes of C3 at 01900001: ");
    PrintAt(SavedBiosArea, ReadPhysByte(SavedBiosArea), 2);
    Print(" ");
    PrintAt(SavedBiosArea + 1, ReadPhysByte(SavedBiosArea + 1), 2);
    Print(" ");
    PrintAt(SavedBiosArea + WorkAreaSpacing - 2, ReadPhysByte(SavedBiosArea + WorkAreaSpacing - 2), 2);
    Print(" ");
    PrintAt(SavedBiosArea + WorkAreaSpacing - 1, ReadPhysByte(SavedBiosArea + WorkAreaSpacing - 1), 2);
    Print("; SumPhysicalDwords of 01900004..01BFFFFB: ");
    // Starts and stops 4 bytes inside the area to leave out the guards. That is BFFFEh dwords of
    // C3C3C3C3h, whose sum cut to 32 bits is A59C787Ah.
    PrintDword(SumPhysicalDwords(SavedBiosArea + 4, WorkAreaSpacing - 8));
    EndLine();
}

void CaseCopyAndCompare()
{
    FillPhysical(NewImageArea, 0x5A, WorkAreaSpacing);
    WritePhysDword(NewImageArea, 0x01234567);
    // This dword is not aligned and straddles the middle of the area, 180000h, which is also a 64
    // KB boundary. The offset 100000h printed below has no marker and shows the plain fill,
    // 5A5A5A5Ah.
    WritePhysDword(NewImageArea + 0x17FFFE, 0x89ABCDEF);
    WritePhysDword(NewImageArea + WorkAreaSpacing - 4, 0xFEDCBA98);
    CopyPhysical(ReadBackArea, NewImageArea, WorkAreaSpacing);
    Print("CopyPhysical 300000 bytes 01600000 -> 01C00000: ");
    const uint32_t offsets[] = {0, 0x17FFFE, 0x100000, WorkAreaSpacing - 4};
    for (uint32_t offset : offsets) {
        PrintAt(ReadBackArea + offset, ReadPhysDword(ReadBackArea + offset), 8);
        Print(" ");
    }
    Print("sum ");
    PrintDword(SumPhysicalDwords(ReadBackArea, WorkAreaSpacing));
    EndLine();

    Print("SamePhysical: 300000 bytes ");
    PrintYesNo(SamePhysical(NewImageArea, ReadBackArea, WorkAreaSpacing));
    // The last byte was FEh, the top byte of FEDCBA98h. The answers should be yes before the
    // change, no after it, and yes again with the length one shorter.
    WritePhysByte(ReadBackArea + WorkAreaSpacing - 1, 0x99);
    Print(", last byte changed ");
    PrintYesNo(SamePhysical(NewImageArea, ReadBackArea, WorkAreaSpacing));
    Print(", all but it ");
    PrintYesNo(SamePhysical(NewImageArea, ReadBackArea, WorkAreaSpacing - 1));
    // Offset 4098 is the last of the three bytes after 1024 whole dwords, so this checks that the
    // comparison reaches the odd tail.
    WritePhysByte(ReadBackArea + ProgramBytes - 1, 0x00);
    Print("; 4099 bytes, last changed ");
    PrintYesNo(SamePhysical(NewImageArea, ReadBackArea, ProgramBytes));
    Print(", all but it ");
    PrintYesNo(SamePhysical(NewImageArea, ReadBackArea, ProgramBytes - 1));
    EndLine();
}

void CaseBiosCalls()
{
    const uint32_t address = NewImageArea + 0x100000;
    WritePhysDword(address, 0x0BADF00D);
    Registers extended{};
    extended.a.h = 0x88;
    CallInterrupt(0x15, extended);
    // Read straight after the first interrupt, before the video calls, so that the first call's
    // effect on flat mode is seen by itself.
    const uint32_t afterMemorySize = ReadPhysDword(address);
    Registers teletype{};
    teletype.a.h = 0x0E;
    teletype.a.l = '*';
    CallInterrupt(0x10, teletype);
    Registers mode{};
    mode.a.h = 0x0F;
    CallInterrupt(0x10, mode);
    CopyPhysical(address + 4, address, 4);
    Print("BIOS calls between accesses: int 15h 88h AX=");
    PrintHex(extended.a.x, 4);
    Print(", then ");
    PrintAt(address, afterMemorySize, 8);
    Print("; int 10h 0Eh, 0Fh AL=");
    PrintByte(mode.a.l);
    Print(", then copied ");
    PrintAt(address + 4, ReadPhysDword(address + 4), 8);
    Print("; ");
    PrintLimits();
    EndLine();
}

void CaseSegmentsReloaded()
{
    // The same address as in CaseBiosCalls, which must run first: the two dwords it left here are
    // read back and summed. In real mode, loading a segment register sets its base and keeps its
    // limit, so flat mode should survive the loads below.
    const uint32_t address = NewImageArea + 0x100000;
    // What DOS and the BIOS do all the time: DS, ES, SS loaded again with the harness's segment, FS and
    // GS with the BIOS data segment and then 0.
    asm volatile(
        "movw %%ds, %%ax\n\t"
        "movw %%ax, %%ds\n\t"
        "movw %%ax, %%es\n\t"
        "movw %%ss, %%ax\n\t"
        "movw %%ax, %%ss\n\t"
        "movw $0x40, %%ax\n\t"
        "movw %%ax, %%fs\n\t"
        "movw %%ax, %%gs\n\t"
        "xorw %%ax, %%ax\n\t"
        "movw %%ax, %%fs\n\t"
        "movw %%ax, %%gs"
        :
        :
        : "eax", "memory");
    WritePhysDword(address + 8, 0x5EED5EED);
    Print("segment registers loaded again in real mode: ");
    PrintAt(address, ReadPhysDword(address), 8);
    Print(" ");
    PrintAt(address + 8, ReadPhysDword(address + 8), 8);
    Print(", sum ");
    // Twice 0BADF00Dh plus 5EED5EEDh is 76493F07h.
    PrintDword(SumPhysicalDwords(address, 12));
    Print("; ");
    PrintLimits();
    EndLine();
}

// A data descriptor for the BIOS block move: 64 KB from a 32-bit base.
void PutMoveDescriptor(uint8_t* descriptor, uint32_t base)
{
    // The limit is FFFFh, 93h marks a present, writable data segment, and the base is split around
    // them. Base 01700010h gives FF FF 10 00 70 93 00 01.
    const uint8_t bytes[8] = {0xFF, 0xFF, uint8_t(base),      uint8_t(base >> 8), uint8_t(base >> 16),
                              0x93, 0x00, uint8_t(base >> 24)};
    for (uint8_t i = 0; i < 8; ++i) descriptor[i] = bytes[i];
}

// Int 15h 87h runs in protected mode and comes back with DS and ES at 64 KB limits, as a memory
// manager's move during a DOS read may: the next bulk call must still work.
void CaseBlockMoveBetweenBulkCalls()
{
    const uint32_t address = NewImageArea + 0x100000;
    WritePhysDword(address, 0x0BADF00D);
    // Six descriptors of 8 bytes. The BIOS takes the source from offset 16 and the destination
    // from offset 24; the others stay zero for it to fill in.
    alignas(8) uint8_t table[48] = {};
    PutMoveDescriptor(table + 16, address);
    PutMoveDescriptor(table + 24, address + 0x10);
    Registers move{};
    move.a.h = 0x87;
    move.c.x = 2;  // words
    CallInterruptWithBuffer(0x15, move, table, sizeof table);
    Print("BIOS block move between bulk calls: int 15h 87h AH=");
    PrintByte(move.a.h);
    Print(", moved ");
    PrintAt(address + 0x10, ReadPhysDword(address + 0x10), 8);
    // The bulk call under test. Its source is the dword the BIOS has just moved, so the right
    // value at +20h needs both moves to have worked.
    CopyPhysical(address + 0x20, address + 0x10, 4);
    Print(", then copied ");
    PrintAt(address + 0x20, ReadPhysDword(address + 0x20), 8);
    Print("; ");
    PrintLimits();
    EndLine();
}

uint32_t BiosTicks() { return ReadPhysDword(BiosTickCount); }

// BIOS ticks that `milliseconds` of DelayMs take, counted from the start of a tick.
uint32_t TicksOfDelay(uint16_t milliseconds)
{
    const uint32_t previous = BiosTicks();
    uint32_t start;
    // Waits for the count to change, so that the measurement starts at a tick's edge and not
    // somewhere inside one. It needs timer interrupts running, or it would never end. 1000 ms is
    // 18.2 ticks, so about 18 should be counted.
    while ((start = BiosTicks()) == previous) {}
    DelayMs(milliseconds);
    return BiosTicks() - start;
}

void CaseTimer()
{
    // The gate comes first because the waits depend on timer channel 2, which counts down only
    // while its gate is on.
    EnableTimerGate();
    WaitTimerTicks(1);
    // Zero is the edge case here. The line below is printed only once all three calls have come
    // back.
    DelayMs(0);
    DelayMs(1);
    Print("timer: WaitTimerTicks(1), DelayMs(0), DelayMs(1) returned; DelayMs(1000) took ");
    PrintDecimal(TicksOfDelay(1000));
    Print(" ticks; ");
    PrintLimits();
    EndLine();
}

void CaseFlatModeOff()
{
    SetFlatMode(false);
    Print("flat mode off: port 92h ");
    PrintByte(InPort8(FastA20Port));
    Print(", ");
    // Flat mode was entered with A20 closed, so the marker should wrap and 0000:1000 read 77h; 88h
    // would mean A20 was left open.
    PrintWrap(0x77);
    Print(", ");
    PrintLimits();
    Print(", ReadPhysDword ");
    Print(Outcome([] { sink = ReadPhysDword(NewImageArea); }));
    EndLine();
}

// The opposite start to CaseFlatModeOn. The third port value tells whether leaving flat mode gives
// back the A20 state it found or simply closes it.
void CaseFlatModeFromA20Open()
{
    SetA20(true);
    const uint8_t before = InPort8(FastA20Port);
    SetFlatMode(true);
    const uint8_t during = InPort8(FastA20Port);
    SetFlatMode(false);
    Print("flat mode from A20 open: port 92h ");
    PrintByte(before);
    Print(" -> ");
    PrintByte(during);
    Print(" -> ");
    PrintByte(InPort8(FastA20Port));
    EndLine();
}

void CaseSimulatorFlatSetup()
{
    // Undoes the open A20 of the previous case. The setup that follows is not undone: the
    // remaining cases rely on it for their Flat calls.
    SetA20(false);
    const uint8_t before = InPort8(FastA20Port);
    EnterFlatFs();
    Print("FWSIM flat setup from A20 closed: port 92h ");
    PrintByte(before);
    Print(" -> ");
    PrintByte(InPort8(FastA20Port));
    Print(", ");
    PrintLimits();
    EndLine();
}

void CaseSimulatorStores()
{
    static const uint32_t addresses[] = {NewImageArea, SavedBiosArea - 4, ReadBackArea, WorkAreasEnd - 4};
    Print("FWSIM stores:");
    for (uint32_t address : addresses) {
        FlatWrite32(address, ~address);
        Print(" ");
        PrintAt(address, FlatRead32(address), 8);
    }
    // Changes the top byte of the last dword, then the byte just past the work areas. ~01EFFFFCh
    // is FE100003h, so the dword should now read 3C100003h and the byte after it C3h.
    FlatWrite8(WorkAreasEnd - 1, 0x3C);
    FlatWrite8(WorkAreasEnd, 0xC3);
    Print(" ");
    PrintAt(WorkAreasEnd - 4, FlatRead32(WorkAreasEnd - 4), 8);
    Print(" ");
    PrintAt(WorkAreasEnd, FlatRead8(WorkAreasEnd), 2);
    EndLine();

    FlatCopyOut(pattern, SavedBiosArea + 1, ProgramBytes);
    ClearReceived();
    FlatCopyIn(SavedBiosArea + 1, received + 1, ProgramBytes);
    Print("FWSIM FlatCopyOut then FlatCopyIn 4099 bytes at 01900001: ");
    PrintReceived(pattern, 0);
    Print("; FlatSame ");
    PrintYesNo(FlatSame(SavedBiosArea + 1, pattern, ProgramBytes));
    FlatWrite8(SavedBiosArea + ProgramBytes, uint8_t(~pattern[ProgramBytes - 1]));
    Print(", last byte changed ");
    PrintYesNo(FlatSame(SavedBiosArea + 1, pattern, ProgramBytes));
    Print(", all but it ");
    PrintYesNo(FlatSame(SavedBiosArea + 1, pattern, ProgramBytes - 1));
    // Covers offsets 3 to 1003h. The bytes on either side keep what earlier steps left: 3Fh at
    // offset 2, from ~01C00000h = FE3FFFFFh, and 5Ah at 1004h, from CaseCopyAndCompare.
    FlatFill(ReadBackArea + 3, 0x77, 0x1001);
    Print("; FlatFill 1001 bytes of 77 at 01C00003:");
    const uint32_t offsets[] = {2, 3, 0x1003, 0x1004};
    for (uint32_t offset : offsets) {
        Print(" ");
        PrintAt(ReadBackArea + offset, FlatRead8(ReadBackArea + offset), 2);
    }
    EndLine();
}

// The program's flat mode comes and goes while the resident simulator's FS stays.
void CaseProgramBesideSimulator()
{
    FlatWrite32(NewImageArea, 0x5EED1234);
    SetFlatMode(true);
    const uint32_t fromFs = ReadPhysDword(NewImageArea);
    // Written through the program's binding and read back below through FS, after flat mode has
    // gone. Address 01900000h has bit 20 set, so that read also needs A20 still open; closed, it
    // would go to 01800000h.
    WritePhysDword(SavedBiosArea, 0x600DCAFE);
    SetFlatMode(false);
    Print("program's flat mode beside FWSIM's: GS read ");
    PrintDword(fromFs);
    Print(", FS read ");
    PrintDword(FlatRead32(SavedBiosArea));
    Print("; after it port 92h ");
    PrintByte(InPort8(FastA20Port));
    Print(", ");
    PrintLimits();
    EndLine();
}

// The resident simulator's moves between two physical places, from GS, DS and ES at 64 KB: they go
// through FS alone and leave every other limit as they found it.
void CaseSimulatorMoves()
{
    FlatCopyOut(pattern, NewImageArea + 1, ProgramBytes);
    FlatFill(ReadBackArea, 0x5A, ProgramBytes + 8);
    // Source and destination differ in alignment, +1 and +3. The fill before it is 8 bytes longer
    // than the data, so the guards at offsets 2 and 1006h should still read 5Ah.
    FlatMove(NewImageArea + 1, ReadBackArea + 3, ProgramBytes);
    Print("FWSIM FlatMove 4099 bytes 01600001 -> 01C00003: ");
    PrintYesNo(FlatSame(ReadBackArea + 3, pattern, ProgramBytes));
    Print(", guards ");
    PrintAt(ReadBackArea + 2, FlatRead8(ReadBackArea + 2), 2);
    Print(" ");
    PrintAt(ReadBackArea + 3 + ProgramBytes, FlatRead8(ReadBackArea + 3 + ProgramBytes), 2);
    Print("; FlatSameRange ");
    PrintYesNo(FlatSameRange(NewImageArea + 1, ReadBackArea + 3, ProgramBytes));
    FlatWrite8(ReadBackArea + 2 + ProgramBytes, uint8_t(~pattern[ProgramBytes - 1]));
    Print(", last byte changed ");
    PrintYesNo(FlatSameRange(NewImageArea + 1, ReadBackArea + 3, ProgramBytes));
    Print(", all but it ");
    PrintYesNo(FlatSameRange(NewImageArea + 1, ReadBackArea + 3, ProgramBytes - 1));
    // C3C3C3C3 times 400h and 3FDh dwords.
    FlatFill(SavedBiosArea, 0xC3, 0x1000);
    // Cut to 32 bits, the sums are 0F0F0C00h for 400h dwords and C3C3C0B7h for 3FDh, an odd number
    // of dwords.
    Print("; FlatSum 1000 bytes ");
    PrintDword(FlatSum(SavedBiosArea, 0x1000));
    Print(", FF4 bytes ");
    PrintDword(FlatSum(SavedBiosArea, 0xFF4));
    Print("; ");
    PrintLimits();
    EndLine();
}

}  // namespace

// The cases form three stretches: real mode up to CaseA20ClosedWraps, flat mode from
// CaseFlatModeOn to CaseTimer, and the cases after it is switched off. From CaseSimulatorFlatSetup
// on, FS is flat as well. A new case belongs in the stretch whose limits and A20 state it needs,
// and must leave both as the next case expects.
void RunCases()
{
    FillPattern();
    CaseLimitsAtStart();
    CaseBindingWithoutFlatMode();
    CaseA20ClosedWraps();
    CaseFlatModeOn();
    CaseA20OpenInFlatMode();
    CaseSingleAccesses();
    CaseProgramToPhysical();
    CasePhysicalToProgram();
    CaseFillAndSum();
    CaseCopyAndCompare();
    CaseBiosCalls();
    CaseSegmentsReloaded();
    CaseBlockMoveBetweenBulkCalls();
    CaseTimer();
    CaseFlatModeOff();
    CaseFlatModeFromA20Open();
    CaseSimulatorFlatSetup();
    CaseSimulatorStores();
    CaseProgramBesideSimulator();
    CaseSimulatorMoves();
}
