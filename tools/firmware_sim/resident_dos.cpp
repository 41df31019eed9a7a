// DOS services of the resident simulator, each one int 21h call through the program's gateway.
#include "tools/firmware_sim/resident_dos.h"

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

// The PSP's environment segment, placed by the linker script.
extern "C" const uint16_t PspEnvironment;

namespace {

// Each function fills a zeroed register set, puts the DOS function number in AH and goes through
// Call, so registers it does not set enter DOS as 0, and some calls use that 0 as an argument. DOS
// reports failure in the carry flag; the file functions and DosCurrentFolder act on it, the others
// do not look at it.
enum : uint8_t {
    DosVector = 0x21,
    SetVector = 0x25,
    KeepProgram = 0x31,
    InDosAddress = 0x34,
    GetVector = 0x35,
    CreateFile = 0x3C,
    OpenFile = 0x3D,
    CloseFile = 0x3E,
    WriteFile = 0x40,
    SeekFile = 0x42,
    CurrentFolder = 0x47,
    FreeBlock = 0x49,
    SetPsp = 0x50,
    GetPsp = 0x51,
    CurrentDrive = 0x19,
};

enum : uint8_t { AccessWrite = 0x01, SeekFromEnd = 0x02, StandardHandles = 5 };

Registers Call(Registers regs)
{
    CallInterrupt(DosVector, regs);
    return regs;
}

}  // namespace

int16_t DosCreateFile(const char* path)
{
    // CX stays 0, which asks for a file without special attributes. DOS cuts an existing file of
    // that name to length 0.
    Registers regs{};
    regs.a.h = CreateFile;
    regs.d.x = NearOffset(path);
    regs = Call(regs);
    return regs.carry ? -1 : int16_t(regs.a.x);
}

int16_t DosOpenForWriting(const char* path)
{
    Registers regs{};
    regs.a.h = OpenFile;
    regs.a.l = AccessWrite;
    regs.d.x = NearOffset(path);
    regs = Call(regs);
    return regs.carry ? -1 : int16_t(regs.a.x);
}

bool DosWriteFile(int16_t handle, const void* bytes, uint16_t count)
{
    Registers regs{};
    regs.a.h = WriteFile;
    regs.b.x = uint16_t(handle);
    regs.c.x = count;
    regs.d.x = NearOffset(bytes);
    regs = Call(regs);
    // On a full disk DOS writes fewer bytes without setting carry, so the count in AX must match
    // too.
    return !regs.carry && regs.a.x == count;
}

bool DosSeekEnd(int16_t handle, uint32_t& size)
{
    Registers regs{};
    regs.a.h = SeekFile;
    regs.a.l = SeekFromEnd;
    regs.b.x = uint16_t(handle);
    regs = Call(regs);
    // CX:DX, the distance from the end, was 0, so the new position in DX:AX is the file's size. It
    // means something only when the result is true.
    size = uint32_t(regs.d.x) << 16 | regs.a.x;
    return !regs.carry;
}

uint16_t DosCurrentPsp()
{
    Registers regs{};
    regs.a.h = GetPsp;
    return Call(regs).b.x;
}

void DosSetPsp(uint16_t segment)
{
    Registers regs{};
    regs.a.h = SetPsp;
    regs.b.x = segment;
    Call(regs);
}

uint32_t DosInDosFlag()
{
    Registers regs{};
    regs.a.h = InDosAddress;
    regs = Call(regs);
    return LinearOfSegment(regs.es) + regs.b.x;
}

void DosCurrentFolder(char (&path)[80])
{
    Registers regs{};
    regs.a.h = CurrentDrive;
    // DOS counts drives from 0 for A, so 2 gives 'C'.
    path[0] = char('A' + Call(regs).a.l);
    path[1] = ':';
    path[2] = '\\';
    regs = Registers{};
    // DL stays 0, which means the current drive here.
    regs.a.h = CurrentFolder;
    regs.si.x = NearOffset(path + 3);  // DOS writes at most 64 bytes, without drive or leading '\'
    if (Call(regs).carry) path[3] = '\0';
    uint16_t end = 3;
    while (path[end] != '\0') ++end;
    // The root comes back as an empty string, so `end` stays 3 and "C:\" gets no second backslash;
    // "DIR" becomes "C:\DIR\".
    if (end > 3) path[end++] = '\\';
    path[end] = '\0';
}

uint32_t DosGetVector(uint8_t vector)
{
    Registers regs{};
    regs.a.h = GetVector;
    regs.a.l = vector;
    regs = Call(regs);
    return uint32_t(regs.es) << 16 | regs.b.x;
}

void DosSetVector(uint8_t vector, void (*handler)())
{
    Registers regs{};
    regs.a.h = SetVector;
    regs.a.l = vector;
    regs.d.x = NearOffset(reinterpret_cast<const void*>(handler));
    Call(regs);
}

void DosStayResident(uint16_t paragraphs)
{
    Registers regs{};
    regs.a.h = FreeBlock;
    regs.es = PspEnvironment;
    // Segment 0 means there is no environment block to free.
    if (regs.es != 0) Call(regs);
    for (uint16_t handle = 0; handle < StandardHandles; ++handle) DosCloseFile(int16_t(handle));
    regs = Registers{};
    regs.a.h = KeepProgram;
    // Counted in 16-byte paragraphs from the PSP on: 0x100 keeps 4096 bytes.
    regs.d.x = paragraphs;
    Call(regs);
    __builtin_unreachable();
}
