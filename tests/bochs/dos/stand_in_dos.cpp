// The stand-in DOS's int 21h services, one table entry each.
#include "tests/bochs/dos/stand_in_dos.h"

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"
#include "tests/bochs/dos/dos_entry.h"
#include "tests/bochs/harness/bare_machine.h"
#include "tools/firmware_sim/flat_memory.h"

// Answers a program's int 21h calls from tables in memory. DosService picks a handler by AH; the
// handlers take their arguments from dosFrame and put results back there, with carry set and an
// error code in AX on failure. File bytes lie in extended memory at FileAddress, while a handle
// holds just a file index and a position. Memory blocks form a sorted table, and free space is
// whatever lies between them. SetArena has to run before the first call, as it sets the memory
// bounds and closes the handles. Exit, KeepResident and EndHaltedProgram record the program's
// state before releasing anything.
DosFile dosFiles[MaxFiles];
uint8_t dosFileCount;
uint8_t consoleFile = NoFile;
uint16_t currentPsp;
ProgramEnd programEnd;
GsLimits gsLimits;
uint8_t simulatorLog = NoFile;
const char* haltedOn;

namespace {

enum : uint8_t { HandleCount = 20, FirstFileHandle = 5, StandardOutput = 1, StandardError = 2 };
enum : uint16_t {
    ErrorFunction = 1,
    ErrorNotFound = 2,
    ErrorNoHandles = 4,
    ErrorBadHandle = 6,
    ErrorNoMemory = 8,
    ErrorBadBlock = 9,
};
enum : uint16_t { FastA20Port = 0x92 };

struct Handle {
    uint8_t file;  // NoFile: closed
    uint32_t position;
};
Handle handles[HandleCount];

struct Block {
    uint16_t segment, paragraphs, owner;
};
enum : uint8_t { MaxBlocks = 16 };
// Entries must stay sorted and must not overlap: GapBefore and ResizeBlock work out free space
// from neighbouring entries, and no free list exists.
Block blocks[MaxBlocks];  // sorted by segment
uint8_t blockCount;
uint16_t arenaFirst, arenaEnd;
// Int 21h 58h: where an allocation goes, the lowest gap that fits (first fit) or the highest (last fit).
enum : uint16_t { FirstFit = 0, LastFit = 2 };
uint16_t allocationStrategy = FirstFit;

uint8_t Ah() { return uint8_t(dosFrame.eax >> 8); }
uint8_t Al() { return uint8_t(dosFrame.eax); }
uint16_t Bx() { return uint16_t(dosFrame.ebx); }
uint16_t Cx() { return uint16_t(dosFrame.ecx); }
uint16_t Dx() { return uint16_t(dosFrame.edx); }
// The setters replace the low 16 bits and keep the upper half of the caller's 32-bit register.
void SetAx(uint16_t value) { dosFrame.eax = (dosFrame.eax & 0xFFFF0000u) | value; }
void SetBx(uint16_t value) { dosFrame.ebx = (dosFrame.ebx & 0xFFFF0000u) | value; }
void SetDx(uint16_t value) { dosFrame.edx = (dosFrame.edx & 0xFFFF0000u) | value; }
uint32_t CallerLinear(uint16_t segment, uint16_t offset) { return LinearOfSegment(segment) + offset; }

void Fail(uint16_t error)
{
    SetAx(error);
    dosFrame.carry = 1;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// The caller's ASCIIZ path at DS:DX, without drive and folders, in upper case.
void CallerName(char (&name)[13])
{
    char path[80];
    FlatCopyIn(CallerLinear(dosFrame.ds, Dx()), path, sizeof path);
    // The copy takes 80 bytes whatever the path's length, so the last one is forced to zero to
    // bound the scan below.
    path[sizeof path - 1] = '\0';
    uint8_t start = 0;
    for (uint8_t i = 0; path[i] != '\0'; ++i) {
        if (path[i] == '\\' || path[i] == ':') start = uint8_t(i + 1);
    }
    uint8_t n = 0;
    for (; n < 12 && path[start + n] != '\0'; ++n) name[n] = Upper(path[start + n]);
    name[n] = '\0';
}

bool SameName(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) {}
    return *a == *b;
}

// The lowest closed handle at or above FirstFileHandle, opened on `file`.
void OpenHandle(uint8_t file)
{
    for (uint8_t h = FirstFileHandle; h < HandleCount; ++h) {
        if (handles[h].file != NoFile) continue;
        handles[h] = {file, 0};
        SetAx(h);
        return;
    }
    Fail(ErrorNoHandles);
}

// The handle's file, or NoFile with the call failed. Handles 1 and 2 are the console.
uint8_t FileOf(uint16_t handle)
{
    if (handle == StandardOutput || handle == StandardError) return consoleFile;
    if (handle >= HandleCount || handles[handle].file == NoFile) {
        Fail(ErrorBadHandle);
        return NoFile;
    }
    return handles[handle].file;
}

// Returns a reference so that Read, Write and Seek can move the position in place. For handles 1
// and 2 it is set to the file's size at each call, so console output is appended and a seek there
// does not last.
uint32_t& PositionOf(uint16_t handle)
{
    static uint32_t console;
    if (handle == StandardOutput || handle == StandardError) {
        console = dosFiles[consoleFile].size;
        return console;
    }
    return handles[handle].position;
}

void Create()
{
    char name[13];
    CallerName(name);
    const uint8_t file = CreateFile(name);
    if (file == NoFile) return Fail(ErrorNoHandles);
    // Marked here as well as in Write, so a file that is created and never written to still counts
    // as written.
    dosFiles[file].written = true;
    OpenHandle(file);
}

void Open()
{
    char name[13];
    CallerName(name);
    const uint8_t file = FindFile(name);
    if (file == NoFile) return Fail(ErrorNotFound);
    OpenHandle(file);
}

void Close()
{
    if (Bx() < HandleCount) handles[Bx()].file = NoFile;
}

void Read()
{
    if (Bx() == 0) return SetAx(0);  // standard input: at its end
    const uint8_t file = FileOf(Bx());
    if (file == NoFile) return;
    uint32_t& position = PositionOf(Bx());
    const uint32_t size = dosFiles[file].size;
    // The smaller of CX and what is left: size 100, position 90 and CX 20 give 10. At or past the
    // end it is 0, which is a success with AX = 0, not an error.
    const uint16_t count = position >= size ? 0 : size - position < Cx() ? uint16_t(size - position) : Cx();
    FlatMove(FileAddress(file) + position, CallerLinear(dosFrame.ds, Dx()), count);
    position += count;
    SetAx(count);
}

// The lines of the simulator's log that mean the machine is down: a power-down or a fault of the notebook.
const char* const StopTexts[] = {"power cycle", "power off", "power lost", "fault: "};

// The text must lie whole within the `count` bytes; the `at + n < count` test keeps a partial
// match at the end from reading on.
bool HoldsText(uint32_t address, uint16_t count, const char* text)
{
    for (uint16_t at = 0; at < count; ++at) {
        uint16_t n = 0;
        while (text[n] != '\0' && at + n < count && FlatRead8(address + at + n) == uint8_t(text[n])) ++n;
        if (text[n] == '\0') return true;
    }
    return false;
}

void WatchForHalt(uint32_t address, uint16_t count)
{
    // The first match in the order of StopTexts wins and is kept. As haltedOn is not cleared here,
    // later log writes set machineHalted again while it stands.
    for (const char* text : StopTexts) {
        if (haltedOn == nullptr && HoldsText(address, count, text)) haltedOn = text;
    }
    machineHalted = haltedOn != nullptr;
}

void Write()
{
    const uint8_t file = FileOf(Bx());
    if (file == NoFile) return;
    uint32_t& position = PositionOf(Bx());
    DosFile& written = dosFiles[file];
    written.written = true;
    // A write of no bytes cuts the file at the position.
    if (Cx() == 0) {
        written.size = position;
        return SetAx(0);
    }
    // Cut at the slot's capacity: position FFFF0h with CX = 20h writes 10h bytes, and AX tells the
    // caller of the short count.
    const uint16_t count = position >= FileCapacity         ? 0
                           : FileCapacity - position < Cx() ? uint16_t(FileCapacity - position)
                                                            : Cx();
    FlatMove(CallerLinear(dosFrame.ds, Dx()), FileAddress(file) + position, count);
    // Searches the copy in the file, so it has to come after the move and before the position
    // advances.
    if (file == simulatorLog) WatchForHalt(FileAddress(file) + position, count);
    position += count;
    if (position > written.size) written.size = position;
    SetAx(count);
}

void Seek()
{
    const uint8_t file = FileOf(Bx());
    if (file == NoFile) return;
    uint32_t& position = PositionOf(Bx());
    // CX:DX is a signed offset: FFFF:FFFE is -2, which from the end (AL = 2) of a 100-byte file
    // gives position 98.
    const int32_t offset = int32_t(uint32_t(Cx()) << 16 | Dx());
    const uint32_t origins[] = {0, position, dosFiles[file].size};
    if (Al() > 2) return Fail(ErrorFunction);
    position = uint32_t(int32_t(origins[Al()]) + offset);
    SetAx(uint16_t(position));
    SetDx(uint16_t(position >> 16));
}

// Linear address of vector AL in the real-mode table at 0, four bytes each: vector 21h is at 84h.
// The offset is the low word and the segment the high word.
uint32_t VectorSlot() { return uint32_t(Al()) * 4; }

void SetVector() { FlatWrite32(VectorSlot(), uint32_t(dosFrame.ds) << 16 | Dx()); }

void GetVector()
{
    const uint32_t vector = FlatRead32(VectorSlot());
    dosFrame.es = uint16_t(vector >> 16);
    SetBx(uint16_t(vector));
}

void CurrentDrive() { dosFrame.eax = (dosFrame.eax & 0xFFFFFF00u) | 2; }  // C:

void CurrentFolder() { FlatWrite8(CallerLinear(dosFrame.ds, uint16_t(dosFrame.esi)), 0); }  // the root

void SetPsp() { currentPsp = Bx(); }

void GetPsp() { SetBx(currentPsp); }

void InDosAddress()
{
    dosFrame.es = ProgramSegment();
    SetBx(uint16_t(uintptr_t(&inDos)));
}

// The free paragraphs after block `index` (or the arena's start for blockCount).
uint16_t GapBefore(uint8_t index, uint16_t& start)
{
    start = index == 0 ? arenaFirst : uint16_t(blocks[index - 1].segment + blocks[index - 1].paragraphs);
    const uint16_t end = index == blockCount ? arenaEnd : blocks[index].segment;
    return uint16_t(end - start);
}

// Walks the gaps upward for first fit and downward for last fit, and takes the first that is big
// enough. Returns 0 on failure, when `largest` has seen every gap; a full table also fails but
// still measures them.
uint16_t Allocate(uint16_t owner, uint16_t paragraphs, uint16_t& largest)
{
    largest = 0;
    const bool last = allocationStrategy == LastFit;
    for (uint8_t n = 0; n <= blockCount; ++n) {
        const uint8_t i = last ? uint8_t(blockCount - n) : n;
        uint16_t start;
        const uint16_t gap = GapBefore(i, start);
        if (gap > largest) largest = gap;
        if (gap < paragraphs || blockCount == MaxBlocks) continue;
        // Last fit takes the top of the gap: 100h paragraphs from a gap of 1000h at 2000h start at
        // 2F00h.
        if (last) start = uint16_t(start + gap - paragraphs);
        // Moves the higher blocks up one entry so that the new one lands in segment order.
        for (uint8_t j = blockCount; j > i; --j) blocks[j] = blocks[j - 1];
        blocks[i] = {start, paragraphs, owner};
        ++blockCount;
        return start;
    }
    return 0;
}

void AllocationStrategy()
{
    if (Al() == 0) return SetAx(allocationStrategy);
    if (Al() == 1 && (Bx() == FirstFit || Bx() == LastFit)) {
        allocationStrategy = Bx();
        return;
    }
    Fail(ErrorFunction);
}

uint8_t BlockAt(uint16_t segment)
{
    for (uint8_t i = 0; i < blockCount; ++i) {
        if (blocks[i].segment == segment) return i;
    }
    return MaxBlocks;
}

// Dropping the entry is all that freeing takes: the space joins the gaps on either side by itself.
void RemoveBlock(uint8_t index)
{
    --blockCount;
    for (uint8_t j = index; j < blockCount; ++j) blocks[j] = blocks[j + 1];
}

void AllocateMemory()
{
    uint16_t largest;
    const uint16_t segment = Allocate(currentPsp, Bx(), largest);
    if (segment != 0) return SetAx(segment);
    Fail(ErrorNoMemory);
    SetBx(largest);
}

void FreeMemory()
{
    const uint8_t index = BlockAt(dosFrame.es);
    if (index == MaxBlocks) return Fail(ErrorBadBlock);
    RemoveBlock(index);
}

bool ResizeBlock(uint16_t segment, uint16_t paragraphs)
{
    const uint8_t index = BlockAt(segment);
    if (index == MaxBlocks) return false;
    // A block grows only in place, up to the start of the next block or the arena's end.
    const uint16_t end = index + 1 == blockCount ? arenaEnd : blocks[index + 1].segment;
    if (paragraphs > end - segment) return false;
    blocks[index].paragraphs = paragraphs;
    return true;
}

void ResizeMemory()
{
    if (!ResizeBlock(dosFrame.es, Bx())) Fail(ErrorNoMemory);
}

void FreeBlocksOf(uint16_t owner)
{
    // Runs from the top down because RemoveBlock shifts later entries into the freed index; those
    // have already been checked.
    for (uint8_t i = blockCount; i-- > 0;) {
        if (blocks[i].owner == owner) RemoveBlock(i);
    }
}

// Before anything of the stand-in changes them: what the program left.
void NoteProgramEnd(bool resident)
{
    programEnd.code = Al();
    programEnd.resident = resident;
    programEnd.fastA20 = InPort8(FastA20Port);
    const Segment segments[] = {Segment::Gs, Segment::Ds, Segment::Es};
    for (uint8_t i = 0; i < 3; ++i) programEnd.limits[i] = LimitOf(segments[i]);
    programEnd.wraps = A20Wraps();
}

void CloseProgramHandles()
{
    for (Handle& handle : handles) handle.file = NoFile;
}

}  // namespace

void EndHaltedProgram()
{
    NoteProgramEnd(false);
    // The program was stopped in the middle of its work, so AL holds no exit code.
    programEnd.code = 0;
    FreeBlocksOf(currentPsp);
    CloseProgramHandles();
    machineHalted = 0;
}

namespace {

void Exit()
{
    NoteProgramEnd(false);
    FreeBlocksOf(currentPsp);
    CloseProgramHandles();
    ReturnToLoader();
}

void KeepResident()
{
    NoteProgramEnd(true);
    programEnd.residentParagraphs = Dx();
    // Shrinks or grows the block at the PSP to DX paragraphs. Its other blocks stay allocated,
    // unlike in Exit, but its handles are closed all the same.
    ResizeBlock(currentPsp, Dx());
    CloseProgramHandles();
    ReturnToLoader();
}

struct Service {
    uint8_t function;
    void (*answer)();
};

const Service Services[] = {
    {0x19, CurrentDrive},
    {0x25, SetVector},
    {0x31, KeepResident},
    {0x34, InDosAddress},
    {0x35, GetVector},
    {0x3C, Create},
    {0x3D, Open},
    {0x3E, Close},
    {0x3F, Read},
    {0x40, Write},
    {0x42, Seek},
    {0x47, CurrentFolder},
    {0x48, AllocateMemory},
    {0x49, FreeMemory},
    {0x4A, ResizeMemory},
    {0x4C, Exit},
    {0x50, SetPsp},
    {0x51, GetPsp},
    {0x58, AllocationStrategy},
    {0x62, GetPsp},
};

}  // namespace

uint8_t FindFile(const char* name)
{
    for (uint8_t i = 0; i < dosFileCount; ++i) {
        if (SameName(dosFiles[i].name, name)) return i;
    }
    return NoFile;
}

// An existing file keeps its index, so handles already open on it stay attached to the emptied
// file. Returns NoFile only when a new name finds the table full.
uint8_t CreateFile(const char* name)
{
    uint8_t file = FindFile(name);
    if (file == NoFile) {
        if (dosFileCount == MaxFiles) return NoFile;
        file = dosFileCount++;
        uint8_t n = 0;
        for (; n < 12 && name[n] != '\0'; ++n) dosFiles[file].name[n] = name[n];
        dosFiles[file].name[n] = '\0';
    }
    dosFiles[file].size = 0;
    return file;
}

void SetArena(uint16_t first, uint16_t end)
{
    arenaFirst = first;
    arenaEnd = end;
    // A zeroed handle would count as open on file 0, so each one needs NoFile before the first
    // open.
    for (Handle& handle : handles) handle.file = NoFile;
}

uint16_t AllocateLargest(uint16_t owner, uint16_t& paragraphs)
{
    // Asks for more than the arena is expected to hold, just to learn the largest gap. The second
    // call then requests that size; it is passed by value, so resetting `largest` does not disturb
    // it.
    Allocate(owner, 0xFFFF, paragraphs);
    return paragraphs == 0 ? 0 : Allocate(owner, paragraphs, paragraphs);
}

bool A20Wraps()
{
    // FFFF:0710 is linear 100700h, which becomes 700h when address bit 20 is forced to zero. The
    // low byte is written first, so reading A5 there means the second write wrapped. Neither byte
    // is restored.
    FarWriteByte(0, 0x0700, 0x5A);
    FarWriteByte(0xFFFF, 0x0710, 0xA5);
    return FarReadByte(0, 0x0700) == 0xA5;
}

// GS's limit at each call, a change at a time.
void NoteGsLimit()
{
    if (!gsLimits.watched || gsLimits.count == GsLimitChanges) return;
    const char* limit = LimitOf(Segment::Gs);
    // Comparing pointers is enough: LimitOf returns each of its texts from a single return
    // statement.
    if (gsLimits.count == 0 || gsLimits.limits[gsLimits.count - 1] != limit) gsLimits.limits[gsLimits.count++] = limit;
}

void DosService()
{
    // Taken before the handler runs, so that it shows the limit the caller came with.
    NoteGsLimit();
    for (const Service& service : Services) {
        if (service.function != Ah()) continue;
        service.answer();
        return;
    }
    Print("dos: no function ");
    PrintHex(Ah(), 2);
    Print("h\n");
    Fail(ErrorFunction);
}
