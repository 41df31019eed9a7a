// The bare machine under the cases: entry, exception vectors, output on port E9h, the end of the run.
#include "tests/bochs/harness/bare_machine.h"

#include <stddef.h>

#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

extern "C" {
// Placed by harness.ld.
extern char __bss_start[];
extern char __bss_end[];

void* memset(void* destination, int value, size_t count);

// Read and written by the assembly below, by these names.
uint32_t guardStack;  // ESP inside RunGuarded while its body runs, else 0
uint8_t faultVector;
uint16_t faultIp;
uint16_t faultCs;
uint16_t faultFlags;
}

namespace {

enum : uint16_t { DebugOutputPort = 0xE9, ShutdownPort = 0x8900 };
enum : uint8_t { InvalidOpcode = 0x06, StackFault = 0x0C, GeneralProtection = 0x0D };

void SetVector(uint8_t vector, void (*handler)())
{
    const uint32_t entry = uint32_t(ProgramSegment()) << 16 | NearOffset(reinterpret_cast<const void*>(handler));
    // The real-mode vector table at 0000:0000, offset then segment.
    asm volatile(
        "pushw %%es\n\t"
        "movw %[zero], %%es\n\t"
        "movl %[entry], %%es:(%[slot])\n\t"
        "popw %%es"
        :
        : [entry] "r"(entry), [slot] "r"(uint32_t(vector) * 4), [zero] "r"(uint16_t(0))
        : "memory");
}

uint32_t probeOffset;

void ReadThroughGs()
{
    // One byte at GS = 0 plus a 32-bit offset; GS put back.
    asm volatile("pushw %%gs\n\tmovw %w1, %%gs\n\tmovb %%gs:(%0), %%al\n\tpopw %%gs"
                 :
                 : "r"(probeOffset), "r"(0)
                 : "eax", "memory");
}

void ReadThroughDs()
{
    // One byte at DS = 0 plus a 32-bit offset; DS put back.
    asm volatile("pushw %%ds\n\tmovw %w1, %%ds\n\tmovb (%0), %%al\n\tpopw %%ds"
                 :
                 : "r"(probeOffset), "r"(0)
                 : "eax", "memory");
}

void ReadThroughEs()
{
    // One byte at ES = 0 plus a 32-bit offset; ES put back.
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%0), %%al\n\tpopw %%es"
                 :
                 : "r"(probeOffset), "r"(0)
                 : "eax", "memory");
}

void ReadThroughFs()
{
    // One byte at FS = 0 plus a 32-bit offset; FS put back.
    asm volatile("pushw %%fs\n\tmovw %w1, %%fs\n\tmovb %%fs:(%0), %%al\n\tpopw %%fs"
                 :
                 : "r"(probeOffset), "r"(0)
                 : "eax", "memory");
}

bool Reaches(Segment which, uint32_t offset)
{
    static void (*const reads[])() = {ReadThroughGs, ReadThroughDs, ReadThroughEs, ReadThroughFs};
    probeOffset = offset;
    return RunGuarded(reads[uint8_t(which)]);
}

}  // namespace

extern "C" {

// The exception entries: each notes its vector, then the frame the processor pushed (IP, CS, FLAGS) is
// taken off, the harness's segments come back and the guarded body's caller resumes at GuardResume.
// Outside a guarded body the run ends.
__attribute__((naked)) void ExceptionEntries()
{
    asm(".globl InvalidOpcodeEntry\n"
        "InvalidOpcodeEntry:\n\t"
        "movb $0x06, %cs:faultVector\n\t"
        "jmp 1f\n"
        ".globl StackFaultEntry\n"
        "StackFaultEntry:\n\t"
        "movb $0x0C, %cs:faultVector\n\t"
        "jmp 1f\n"
        ".globl GeneralProtectionEntry\n"
        "GeneralProtectionEntry:\n\t"
        "movb $0x0D, %cs:faultVector\n"
        "1:\n\t"
        "popw %cs:faultIp\n\t"
        "popw %cs:faultCs\n\t"
        "popw %cs:faultFlags\n\t"
        "movw %cs, %ax\n\t"
        "movw %ax, %ds\n\t"
        "movw %ax, %es\n\t"
        "movw %ax, %ss\n\t"
        "movl guardStack, %esp\n\t"
        "cld\n\t"
        "sti\n\t"
        "testl %esp, %esp\n\t"
        "jnz GuardResume\n\t"
        "movl $__stack_top, %esp\n\t"
        "calll UnguardedFault");
}

void InvalidOpcodeEntry();
void StackFaultEntry();
void GeneralProtectionEntry();

// Callee-saved registers go on the stack, whose top the exception entries return to.
__attribute__((naked)) bool RunGuarded(void (*)())
{
    asm("pushl %ebp\n\t"
        "pushl %ebx\n\t"
        "pushl %esi\n\t"
        "pushl %edi\n\t"
        "movl %esp, guardStack\n\t"
        "movb $0, faultVector\n\t"
        "calll *20(%esp)\n\t"
        "movb $1, %al\n\t"
        "jmp 1f\n"
        ".globl GuardResume\n"
        "GuardResume:\n\t"
        "movb $0, %al\n"
        "1:\n\t"
        "movl $0, guardStack\n\t"
        "popl %edi\n\t"
        "popl %esi\n\t"
        "popl %ebx\n\t"
        "popl %ebp\n\t"
        "retl");
}

[[noreturn]] void UnguardedFault()
{
    Print("unguarded ");
    Print(LastFault());
    Print(" at ");
    PrintHex(faultCs, 4);
    Print(":");
    PrintHex(faultIp, 4);
    Print("\n");
    if (AfterUnguardedFault) AfterUnguardedFault();
    ShutDown();
}

[[noreturn]] void StartHarness()
{
    memset(__bss_start, 0, size_t(__bss_end - __bss_start));
    Print("harness started\n");
    SetVector(InvalidOpcode, InvalidOpcodeEntry);
    SetVector(StackFault, StackFaultEntry);
    SetVector(GeneralProtection, GeneralProtectionEntry);
    RunCases();
    Print("done\n");
    ShutDown();
}

// The boot sector jumps here with the harness loaded and its stack set.
__attribute__((naked, section(".text.entry"))) void HarnessEntry() { asm("calll StartHarness"); }
}

void Print(const char* text)
{
    for (; *text != '\0'; ++text) OutPort8(DebugOutputPort, uint8_t(*text));
}

void PrintHex(uint32_t value, uint8_t digits)
{
    for (uint8_t i = digits; i-- > 0;) OutPort8(DebugOutputPort, uint8_t("0123456789ABCDEF"[(value >> (4 * i)) & 15]));
}

void PrintDecimal(uint32_t value)
{
    char text[11] = {};
    uint8_t n = sizeof text - 1;
    do {
        text[--n] = char('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Print(text + n);
}

void ShutDown()
{
    for (const char* c = "Shutdown"; *c != '\0'; ++c) OutPort8(ShutdownPort, uint8_t(*c));
    for (;;) asm volatile("cli\n\thlt");
}

const char* LastFault()
{
    switch (faultVector) {
    case GeneralProtection: return "#GP";
    case StackFault: return "#SS";
    case InvalidOpcode: return "#UD";
    default: return "no fault";
    }
}

const char* LimitOf(Segment which)
{
    const bool aboveReal = Reaches(which, 0x00010000);
    const bool lastByte = Reaches(which, 0xFFFFFFFF);
    if (aboveReal && lastByte) return "4G";
    if (!aboveReal && !lastByte) return "64K";
    return "partial";
}

uint8_t FarReadByte(uint16_t segment, uint16_t offset)
{
    uint8_t value;
    // MOV AL, ES:[offset] with ES = segment; ES put back.
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\tmovb %%es:(%[offset]), %[value]\n\tpopw %%es"
                 : [value] "=q"(value)
                 : [segment] "r"(segment), [offset] "r"(uint32_t(offset))
                 : "memory");
    return value;
}

void FarWriteByte(uint16_t segment, uint16_t offset, uint8_t value)
{
    // MOV ES:[offset], AL with ES = segment; ES put back.
    asm volatile("pushw %%es\n\tmovw %[segment], %%es\n\tmovb %[value], %%es:(%[offset])\n\tpopw %%es"
                 :
                 : [segment] "r"(segment), [offset] "r"(uint32_t(offset)), [value] "q"(value)
                 : "memory");
}
