// Program entry: own stack, memory block shrunk to the program, load-only code moved to its place,
// .bss cleared, constructors run, then QuorinMain.
#include "platform/platform.h"

#include <stddef.h>

extern "C" {
// Placed by quorin.ld.
extern char __bss_start[];
extern char __bss_end[];
extern char __load_image[];
extern char __load_start[];
extern char __load_end[];
extern void (*__init_array_start[])();
extern void (*__init_array_end[])();

void* memset(void* destination, int value, size_t count);
void* memmove(void* destination, const void* source, size_t count);

[[noreturn]] void StartRuntime()
{
    // The file holds the load-only part where .bss begins; it runs after .bss.
    memmove(__load_start, __load_image, size_t(__load_end - __load_start));
    memset(__bss_start, 0, size_t(__bss_end - __bss_start));
    for (void (**constructor)() = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
    QuorinMain();
}

// Offset 100h. DOS hands a .COM all free memory and CS = DS = ES = SS = PSP; take the linked stack,
// give back everything past it (int 21h 4Ah), then enter C++ with a 32-bit call (.code16gcc).
// Should DOS have less room than the program needs, end with exit code 1 before anything runs.
__attribute__((naked, section(".text.entry"))) void _start()
{
    asm("cld\n\t"
        "movl $__stack_top, %esp\n\t"
        "movw $__program_paragraphs, %bx\n\t"
        "movb $0x4A, %ah\n\t"
        "int $0x21\n\t"
        "jc 1f\n\t"
        "calll StartRuntime\n"
        "1:\n\t"
        "movw $0x4C01, %ax\n\t"
        "int $0x21");
}
}
