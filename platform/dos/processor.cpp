// Ports, the interrupt flag, the processor mode and the vendor test.
#include "platform/dos/processor.h"

#include "platform/platform.h"

namespace {

const uint32_t IdFlag = 1u << 21;

void VendorIdentification(uint32_t& ebx, uint32_t& edx, uint32_t& ecx)
{
    uint32_t eax = 0;
    // CPUID leaf 0: the vendor text in EBX, EDX, ECX.
    asm volatile("cpuid" : "+a"(eax), "=b"(ebx), "=d"(edx), "=c"(ecx));
}

}  // namespace

bool HasIdentificationInstruction()
{
    uint32_t changed;
    // CPUID exists exactly when the ID bit of EFLAGS can be toggled; the flags are put back after.
    asm volatile(
        "pushfl\n\t"
        "popl %%eax\n\t"
        "movl %%eax, %%ecx\n\t"
        "xorl %[id], %%eax\n\t"
        "pushl %%eax\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %%eax\n\t"
        "pushl %%ecx\n\t"
        "popfl\n\t"
        "xorl %%ecx, %%eax"
        : "=a"(changed)
        : [id] "i"(IdFlag)
        : "ecx", "cc");
    return (changed & IdFlag) != 0;
}

void OutPort8(uint16_t port, uint8_t value)
{
    // OUT DX, AL.
    asm volatile("outb %[value], %[port]" : : [value] "a"(value), [port] "Nd"(port) : "memory");
}

uint8_t InPort8(uint16_t port)
{
    uint8_t value;
    // IN AL, DX.
    asm volatile("inb %[port], %[value]" : [value] "=a"(value) : [port] "Nd"(port) : "memory");
    return value;
}

uint32_t DisableInterrupts()
{
    uint32_t flags;
    // The caller's EFLAGS, then IF off.
    asm volatile("pushfl\n\tpopl %0\n\tcli" : "=r"(flags) : : "memory");
    return flags;
}

void RestoreInterrupts(uint32_t savedFlags)
{
    // EFLAGS as DisableInterrupts found them, IF included.
    asm volatile("pushl %0\n\tpopfl" : : "g"(savedFlags) : "memory", "cc");
}

bool InProtectedMode()
{
    uint16_t machineStatus;
    // SMSW is allowed in every mode, so it also sees virtual-8086 mode.
    asm volatile("smsw %0" : "=r"(machineStatus));
    return (machineStatus & 1) != 0;
}

bool IsIntelProcessor()
{
    if (!HasIdentificationInstruction()) return false;
    uint32_t ebx, edx, ecx;
    VendorIdentification(ebx, edx, ecx);
    // "Genu" "ineI" "ntel" as little-endian dwords.
    return ebx == 0x756E6547 && edx == 0x49656E69 && ecx == 0x6C65746E;
}
