// DOS services of a resident program, each one int 21h call through the gateway.
#include "platform/dos/dos_resident.h"

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

// The PSP's environment segment, placed by the linker script.
extern "C" const uint16_t PspEnvironment;

namespace {

enum : uint8_t {
    DosVector = 0x21,
    CurrentDrive = 0x19,
    KeepProgram = 0x31,
    InDosAddress = 0x34,
    CreateFile = 0x3C,
    OpenFile = 0x3D,
    WriteFile = 0x40,
    SeekFile = 0x42,
    CurrentFolder = 0x47,
    FreeBlock = 0x49,
    SetPsp = 0x50,
    GetPsp = 0x51,
    AllocationStrategy = 0x58,
};

enum : uint8_t { AccessWrite = 0x01, SeekFromEnd = 0x02, StandardHandles = 5, GetStrategy = 0, SetStrategy = 1 };
enum : uint16_t { LastFit = 2 };

void SetAllocationStrategy(uint16_t strategy)
{
    Registers regs{};
    regs.a.h = AllocationStrategy;
    regs.a.l = SetStrategy;
    regs.b.x = strategy;
    CallInterrupt(DosVector, regs);
}

}  // namespace

// CX stays 0, so the file gets no special attributes. An existing file is cut to nothing, which is
// why DosAppendToFile tries DosOpenForWriting first.
int16_t DosCreateFile(const char* path)
{
    Registers regs{};
    regs.a.h = CreateFile;
    regs.d.x = NearOffset(path);
    CallInterrupt(DosVector, regs);
    return regs.carry ? -1 : int16_t(regs.a.x);
}

int16_t DosOpenForWriting(const char* path)
{
    Registers regs{};
    regs.a.h = OpenFile;
    regs.a.l = AccessWrite;
    regs.d.x = NearOffset(path);
    CallInterrupt(DosVector, regs);
    return regs.carry ? -1 : int16_t(regs.a.x);
}

bool DosWriteFile(int16_t handle, const void* bytes, uint16_t count)
{
    Registers regs{};
    regs.a.h = WriteFile;
    regs.b.x = uint16_t(handle);
    regs.c.x = count;
    regs.d.x = NearOffset(bytes);
    CallInterrupt(DosVector, regs);
    // A full disk shows up as a short count with carry clear, so both are tested.
    return !regs.carry && regs.a.x == count;
}

bool DosSeekEnd(int16_t handle, uint32_t& size)
{
    Registers regs{};
    regs.a.h = SeekFile;
    regs.a.l = SeekFromEnd;
    // CX:DX stays 0: no distance from the end, so the new position DOS returns is the file's size.
    regs.b.x = uint16_t(handle);
    CallInterrupt(DosVector, regs);
    // DX = 1, AX = 0x2345 gives 0x12345. It is stored on failure too, so `size` counts only when
    // the result is true.
    size = uint32_t(regs.d.x) << 16 | regs.a.x;
    return !regs.carry;
}

uint16_t DosCurrentPsp()
{
    Registers regs{};
    regs.a.h = GetPsp;
    CallInterrupt(DosVector, regs);
    return regs.b.x;
}

void DosSetPsp(uint16_t segment)
{
    Registers regs{};
    regs.a.h = SetPsp;
    regs.b.x = segment;
    CallInterrupt(DosVector, regs);
}

uint32_t DosInDosFlag()
{
    Registers regs{};
    regs.a.h = InDosAddress;
    CallInterrupt(DosVector, regs);
    return LinearOfSegment(regs.es) + regs.b.x;
}

void DosCurrentFolder(char (&path)[80])
{
    Registers drive{};
    drive.a.h = CurrentDrive;
    CallInterrupt(DosVector, drive);
    // DOS numbers drives from 0, so 2 gives 'C'.
    path[0] = char('A' + drive.a.l);
    path[1] = ':';
    path[2] = '\\';
    Registers folder{};
    // DL left at 0 asks for the current drive.
    folder.a.h = CurrentFolder;
    folder.si.x = NearOffset(path + 3);  // DOS writes at most 64 bytes, without drive or leading '\'
    CallInterrupt(DosVector, folder);
    // On failure the path falls back to the drive's root.
    if (folder.carry) path[3] = '\0';
    uint16_t end = 3;
    while (path[end] != '\0') ++end;
    // In the root nothing follows "C:\", which already ends in a backslash; "DIR" moves `end` to 6
    // and gets one added.
    if (end > 3) path[end++] = '\\';
    path[end] = '\0';
}

uint16_t DosAllocateHigh(uint32_t bytes)
{
    Registers regs{};
    regs.a.h = AllocationStrategy;
    regs.a.l = GetStrategy;
    CallInterrupt(DosVector, regs);
    const uint16_t strategy = regs.a.x;
    SetAllocationStrategy(LastFit);
    const uint16_t segment = DosAllocate(bytes);
    // DosAllocate reports failure as 0 instead of leaving, so the old strategy comes back either
    // way.
    SetAllocationStrategy(strategy);
    return segment;
}

void DosStayResident(uint16_t paragraphs)
{
    Registers regs{};
    regs.a.h = FreeBlock;
    regs.es = PspEnvironment;
    // The gateway would turn a zero ES into the program's own segment, and this call would free
    // the program itself.
    if (regs.es != 0) CallInterrupt(DosVector, regs);
    // Staying resident does not close handles, so 0 to 4 are closed while the program still runs.
    for (uint16_t handle = 0; handle < StandardHandles; ++handle) DosCloseFile(int16_t(handle));
    // A fresh record drops what the earlier call returned and leaves AL = 0 as the exit code.
    regs = Registers{};
    regs.a.h = KeepProgram;
    regs.d.x = paragraphs;
    CallInterrupt(DosVector, regs);
    __builtin_unreachable();
}
