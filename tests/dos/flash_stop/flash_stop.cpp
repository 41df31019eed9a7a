// FLASHSTP.COM: programs a few flash banks through the flash service's command block, then stops at
// once the way its argument says, so a test can see whether the firmware's files kept up.
//   FLASHSTP end|exit|int20|resident|power|fault|hang
// end: the flash end call, then a halt no interrupt wakes; exit: int 21h 4Ch; int20: int 20h;
// resident: int 21h 31h; power: the power-off call; fault: a key wait with no key to come;
// hang: idles for ever right after the last write, as a program that hangs would.
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

extern "C" char __program_paragraphs[];

namespace {

enum : uint32_t { BankSize = 4096 };
enum : uint16_t { FirmwareSegment = 0xF000, FlashService = 0xE822, PowerOffService = 0xEA5A };
enum : uint8_t {
    FirmwareVector = 0x15,
    KeyboardVector = 0x16,
    ProgramEndVector = 0x20,
    DosVector = 0x21,
    FlashEnd = 0x09,
    FlashCommand = 0x0A,
    WriteCommand = 3,
    KeyWait = 0x10,
    DosExitFunction = 0x4C,
    DosKeepFunction = 0x31,
};
// The command block's fields.
enum : uint8_t { BlockBuffer = 8, BlockOffset = 16, BlockSize = 20, BlockCommand = 24, BlockChecksum = 110 };
enum : uint8_t { BlockLength = 111 };

// A full run of banks, the start of another, then two banks apart from it, the later one first.
const uint8_t WrittenBanks[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 30, 29};

// The search goes in steps of 16 bytes.
alignas(16) uint8_t Block[BlockLength];
uint8_t Bank[BankSize];

bool Same(const char* a, const char* b)
{
    while (*a != '\0' && *a == *b) ++a, ++b;
    return *a == *b;
}

void PutField(uint8_t offset, uint32_t value, uint8_t bytes)
{
    for (uint8_t i = 0; i < bytes; ++i) Block[offset + i] = uint8_t(value >> (8 * i));
}

// Each byte tells its bank and place, as the test computes them too.
void FillBank(uint8_t bank)
{
    for (uint32_t i = 0; i < BankSize; ++i) Bank[i] = uint8_t(bank * 29 + i + (i >> 8) * 3);
}

void CallFirmware(uint16_t ax, uint16_t bx)
{
    Registers regs{};
    regs.a.x = ax;
    regs.b.x = bx;
    regs.ds = FirmwareSegment;
    CallInterrupt(FirmwareVector, regs);
}

void WriteBank(uint8_t bank)
{
    static const char Signature[] = "ROMIMAGE";
    FillBank(bank);
    for (uint8_t i = 0; i < 8; ++i) Block[i] = uint8_t(Signature[i]);
    PutField(BlockBuffer, ProgramLinear(Bank), 4);
    PutField(BlockOffset, bank * BankSize, 4);
    PutField(BlockSize, BankSize, 4);
    PutField(BlockCommand, WriteCommand, 2);
    uint8_t sum = 0;
    for (uint8_t i = 0; i < BlockChecksum; ++i) sum = uint8_t(sum + Block[i]);
    Block[BlockChecksum] = uint8_t(0u - sum);
    CallFirmware(FlashService, FlashCommand);
}

[[noreturn]] void HaltForGood()
{
    // Interrupts off: nothing runs on this machine any more.
    for (;;) asm volatile("cli\n\thlt");
}

void CallVector(uint8_t vector, uint8_t ah, uint16_t dx)
{
    Registers regs{};
    regs.a.h = ah;
    regs.d.x = dx;
    CallInterrupt(vector, regs);
}

void EndFlash() { CallFirmware(FlashService, FlashEnd); }
void ExitThroughDos() { CallVector(DosVector, DosExitFunction, 0); }
void EndThroughInt20() { CallVector(ProgramEndVector, 0, 0); }
void StayResident()
{
    CallVector(DosVector, DosKeepFunction, uint16_t(reinterpret_cast<uintptr_t>(__program_paragraphs)));
}
void PowerOff() { CallFirmware(PowerOffService, 0); }
void WaitForAKey() { CallVector(KeyboardVector, KeyWait, 0); }
void Hang() { WaitForever(); }

struct Road {
    const char* name;
    void (*stop)();
};

const Road Roads[] = {{"end", EndFlash},
                      {"exit", ExitThroughDos},
                      {"int20", EndThroughInt20},
                      {"resident", StayResident},
                      {"power", PowerOff},
                      {"fault", WaitForAKey},
                      {"hang", Hang}};

}  // namespace

// A road that returns ends in a halt, so only what it did itself can have reached the files.
void QuorinMain()
{
    const char* name = DosArgumentCount() == 1 ? DosArgument(0) : "";
    for (const Road& road : Roads) {
        if (!Same(name, road.name)) continue;
        for (uint8_t bank : WrittenBanks) WriteBank(bank);
        road.stop();
        HaltForGood();
    }
    DosExit(2);
}
