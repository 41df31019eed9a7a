// The stand-in DOS's assembly, kept to the entries and the mode trip; the services are C++.
#include "tests/bochs/dos/dos_entry.h"

#include <stddef.h>

#include "platform/dos/near_pointer.h"

static_assert(offsetof(DosFrame, ds) == 24 && offsetof(DosFrame, es) == 26 && offsetof(DosFrame, carry) == 28,
              "the entry's offsets");
static_assert(offsetof(EntryCounts, firmwareDrops) == 4 && offsetof(EntryCounts, timerTicks) == 8 &&
                  offsetof(EntryCounts, ticksInProgram) == 12 && offsetof(EntryCounts, callsInterruptsOff) == 16,
              "the entries' counters");

extern "C" {

DosFrame dosFrame;
uint32_t wrapped15;
uint32_t wrapped16;
uint32_t wrappedTimer;
uint8_t inTimerTick;
EntryCounts entryCounts;
uint16_t programSegment;
uint8_t machineHalted;
uint8_t inDos;
uint8_t trapBytes[16];
uint16_t trapCount;

// The service's own stack: the loader's stays where RunProgram left it.
alignas(16) uint8_t dosStack[2048];
uint32_t dosCallerEbp;
uint16_t dosCallerFs;
struct [[gnu::packed]] FarStack {
    uint32_t esp;
    uint16_t ss;
};
FarStack dosCallerStack;
uint32_t loaderStack;
uint32_t programEntry;  // offset 100h, then the PSP's segment

// Null, then 64 KB data.
alignas(8) uint8_t dropTable[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x92, 0x00, 0x00};
struct [[gnu::packed]] TablePointer {
    uint16_t limit;
    uint32_t base;
};
TablePointer dropTablePointer = {sizeof dropTable - 1, 0};

void SetUpDropTable() { dropTablePointer.base = ProgramLinear(dropTable); }
}

// Int 21h: the caller's registers into dosFrame, the service on its own stack with CS = DS = ES = SS and
// FS = 0 (flat, for the simulator's moves) and interrupts enabled, as DOS serves, InDOS set all the
// while interrupts are (a tick's handler that called DOS meanwhile would overwrite dosFrame and the
// caller's stack), the answer back, CF in the FLAGS that IRET restores, and
// the data limits dropped last, unless the call comes from the timer tick. The timer's wrapper counts
// the ticks, and once the machine is halted it leaves the program for good (the BIOS's handler has
// already told the interrupt controller the tick is done).
asm(R"(
    # The frame INT pushed (IP, CS, FLAGS) read through BP: a count when the running program's CS
    # comes with IF clear; the flags themselves as they were.
    .macro COUNT_CALL_WITH_INTERRUPTS_OFF
    pushfw
    pushw %bp
    movw %sp, %bp
    testw $0x200, 8(%bp)
    jnz 1f
    pushw %ax
    movw 6(%bp), %ax
    cmpw %cs:programSegment, %ax
    popw %ax
    jne 1f
    incl %cs:entryCounts+16
1:
    popw %bp
    popfw
    .endm

    .globl DosEntry
DosEntry:
    COUNT_CALL_WITH_INTERRUPTS_OFF
    movl %eax, %cs:dosFrame+0
    movl %ebx, %cs:dosFrame+4
    movl %ecx, %cs:dosFrame+8
    movl %edx, %cs:dosFrame+12
    movl %esi, %cs:dosFrame+16
    movl %edi, %cs:dosFrame+20
    movw %ds, %cs:dosFrame+24
    movw %es, %cs:dosFrame+26
    movb $0, %cs:dosFrame+28
    movl %ebp, %cs:dosCallerEbp
    movw %fs, %cs:dosCallerFs
    movw %ss, %cs:dosCallerStack+4
    movl %esp, %cs:dosCallerStack
    movw %cs, %ax
    movw %ax, %ss
    movl $dosStack+2048, %esp
    movw %ax, %ds
    movw %ax, %es
    xorw %ax, %ax
    movw %ax, %fs
    cld
    movb $1, %cs:inDos
    sti
    calll DosService
    cli
    movb $0, %cs:inDos
    lssl %cs:dosCallerStack, %esp
    movw %sp, %bp
    andb $0xFE, 4(%bp)
    movb %cs:dosFrame+28, %al
    orb %al, 4(%bp)
    movl %cs:dosFrame+0, %eax
    movl %cs:dosFrame+4, %ebx
    movl %cs:dosFrame+8, %ecx
    movl %cs:dosFrame+12, %edx
    movl %cs:dosFrame+16, %esi
    movl %cs:dosFrame+20, %edi
    movw %cs:dosFrame+24, %ds
    movw %cs:dosFrame+26, %es
    movl %cs:dosCallerEbp, %ebp
    movw %cs:dosCallerFs, %fs
    cmpb $0, %cs:inTimerTick
    jne 3f
    calll DropLimitsAfterDos
3:
    iretw

    .globl TimerWrapper
TimerWrapper:
    incb %cs:inTimerTick
    incl %cs:entryCounts+8
    pushw %bp
    movw %sp, %bp
    pushw %ax
    movw 4(%bp), %ax
    cmpw %cs:programSegment, %ax
    jne 5f
    incl %cs:entryCounts+12
5:
    popw %ax
    popw %bp
    pushfw
    lcallw *%cs:wrappedTimer
    decb %cs:inTimerTick
    cmpb $0, %cs:machineHalted
    je 4f
    cmpb $0, %cs:inDos
    je ReturnToLoader
4:
    iretw

    # Each drop counted by what it came after, then made.
DropLimitsAfterDos:
    incl %cs:entryCounts+0
    jmp DropDataLimits
DropLimitsAfterFirmware:
    incl %cs:entryCounts+4
    jmp DropDataLimits

    .globl DropDataLimits
DropDataLimits:
    pushfl
    cli
    pushl %eax
    pushw %ds
    pushw %es
    lgdtl %cs:dropTablePointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:
    movw $8, %ax
    movw %ax, %ds
    movw %ax, %es
    movl %cr0, %eax
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:
    popw %es
    popw %ds
    popl %eax
    popfl
    retl

    .macro FIRMWARE_WRAPPER vector
    .globl FirmwareWrapper\vector
FirmwareWrapper\vector:
    COUNT_CALL_WITH_INTERRUPTS_OFF
    pushfw
    lcallw *%cs:wrapped\vector
    pushw %bp
    movw %sp, %bp
    pushw %ax
    pushfw
    popw %ax
    andw $0x08D5, %ax
    andw $0xF72A, 6(%bp)
    orw %ax, 6(%bp)
    popw %ax
    popw %bp
    calll DropLimitsAfterFirmware
    iretw
    .endm

    FIRMWARE_WRAPPER 15
    FIRMWARE_WRAPPER 16

    .globl RunProgram
RunProgram:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    movl %esp, loaderStack
    movw 20(%esp), %ax
    movw %ax, programEntry+2
    movw $0x100, programEntry
    cli
    movw %ax, %ss
    xorl %esp, %esp
    pushw $0
    sti
    movw %ax, %ds
    movw %ax, %es
    xorl %eax, %eax
    xorl %ebx, %ebx
    movl $0xFF, %ecx
    movw %ds, %dx
    xorl %esi, %esi
    xorl %edi, %edi
    xorl %ebp, %ebp
    ljmpw *%cs:programEntry

    .globl ReturnToLoader
ReturnToLoader:
    cli
    movb $0, %cs:inDos
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ax, %ss
    movl loaderStack, %esp
    xorw %ax, %ax
    movw %ax, %fs
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    sti
    retl

    .globl TrapEntry
TrapEntry:
    pushw %bp
    movw %sp, %bp
    pushw %bx
    pushw %ds
    ldsw 2(%bp), %bx
    cmpb $0xE6, (%bx)
    jne 1f
    cmpb $0x42, 1(%bx)
    je 3f
    jmp 2f
1:
    cmpb $0xEE, (%bx)
    jne 2f
    cmpw $0x42, %dx
    jne 2f
3:
    movw %cs:trapCount, %bx
    cmpw $16, %bx
    jae 2f
    movb %al, %cs:trapBytes(%bx)
    incw %cs:trapCount
2:
    popw %ds
    popw %bx
    popw %bp
    iretw
)");
