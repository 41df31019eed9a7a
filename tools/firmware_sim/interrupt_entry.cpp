// The simulator's handlers: int 15h, int 16h and int 1Ah, which the models answer, and the moments a program
// may leave the firmware for good (its end through DOS, the timer tick while it idles or hangs), at
// which whatever the simulator holds back reaches the files. A small entry in assembly switches to
// the handlers' own stack and the simulator's segment; a call not served goes to the previous handler.
#include "platform/dos/dos_vectors.h"
#include "platform/dos/near_pointer.h"
#include "platform/dos/processor.h"
#include "platform/platform.h"
#include "tools/firmware_sim/flat_memory.h"
#include "tools/firmware_sim/interrupt_frame.h"
#include "tools/firmware_sim/resident_machine.h"

#include <stddef.h>

extern "C" {

// The caller's registers as the entry saved them; the handler's answer goes back through them.
struct ResidentFrame {
    InterruptFrame regs;
    uint32_t ebp;
    uint16_t fs;
};
static_assert(offsetof(ResidentFrame, regs) == 0 && offsetof(ResidentFrame, ebp) == 32 &&
                  offsetof(ResidentFrame, fs) == 36,
              "the entry's offsets");

struct [[gnu::packed]] CallerStack {
    uint32_t esp;
    uint16_t ss;
};

ResidentFrame residentFrame;
CallerStack residentCallerStack;
uint8_t residentBusy;  // a call arriving while one is served goes straight to the previous handler
uint8_t residentServed;
uint16_t residentEntryFlags;  // the flags the handler started with, for a call passed on
uint32_t residentPrevious15;  // far pointers as the vector table holds them
uint32_t residentPrevious16;
uint32_t residentPrevious1A;
uint32_t residentPrevious1C;
uint32_t residentPrevious20;
uint32_t residentPrevious21;
uint32_t residentPrevious27;
// Apart from the stack the simulator loads on, whose own DOS calls pass through the int 21h entry. Its
// size against the handlers' deepest path: HANDLER_STACK in CMakeLists.txt, checked at every build.
uint8_t residentStack[2560] alignas(16);
uint32_t residentStackTop;
uint8_t residentTimed;  // the processor has a time-stamp counter: each call adds its cycles
uint64_t residentEntryTime;
uint64_t residentHandlerTime;

uint8_t ResidentInterrupt(uint32_t vector);
void ResidentEntry15();
void ResidentEntry16();
void ResidentEntry1A();
void ResidentEntry1C();
void ResidentEntry20();
void ResidentEntry21();
void ResidentEntry27();
}

// Entry for `vector`, as the INT instruction leaves the stack: IP, CS, FLAGS. A call passed on goes
// with the flags it came with, live and on the stack; a served one returns the model's carry and zero
// in the FLAGS that IRET restores. The caller may have left the direction flag set; C++ needs it clear.
// Between the saved and the restored registers, the time-stamp counter times the handler. The handler
// runs with interrupts enabled, as the BIOS's own services do: a flush that writes many banks takes
// longer than a timer tick, and the program's clock must not lose it. A call that arrives meanwhile
// (the timer's int 1Ch) finds the handler busy and goes on to the previous one.
asm(R"(
    .macro RESIDENT_ENTRY vector
    .globl ResidentEntry\vector
ResidentEntry\vector:
    pushfw
    cmpb $0, %cs:residentBusy
    jne 1f
    popw %cs:residentEntryFlags
    movb $1, %cs:residentBusy
    movl %eax, %cs:residentFrame+0
    movl %ebx, %cs:residentFrame+4
    movl %ecx, %cs:residentFrame+8
    movl %edx, %cs:residentFrame+12
    movl %esi, %cs:residentFrame+16
    movl %edi, %cs:residentFrame+20
    movw %ds, %cs:residentFrame+24
    movw %es, %cs:residentFrame+26
    movl %ebp, %cs:residentFrame+32
    movw %fs, %cs:residentFrame+36
    cld
    cmpb $0, %cs:residentTimed
    je 3f
    rdtsc
    movl %eax, %cs:residentEntryTime
    movl %edx, %cs:residentEntryTime+4
3:
    movw %sp, %bp
    movw 4(%bp), %ax
    movw %ax, %cs:residentFrame+28
    movw %ss, %cs:residentCallerStack+4
    movl %esp, %cs:residentCallerStack
    movw %cs, %ax
    movw %ax, %ss
    movl %cs:residentStackTop, %esp
    movw %ax, %ds
    movw %ax, %es
    xorw %ax, %ax
    movw %ax, %fs
    pushl $0x\vector
    sti
    calll ResidentInterrupt
    cli
    addl $4, %esp
    movb %al, residentServed
    lssl residentCallerStack, %esp
    movw %sp, %bp
    movw %cs:residentFrame+28, %ax
    movw %ax, 4(%bp)
    cmpb $0, %cs:residentTimed
    je 4f
    rdtsc
    subl %cs:residentEntryTime, %eax
    sbbl %cs:residentEntryTime+4, %edx
    addl %eax, %cs:residentHandlerTime
    adcl %edx, %cs:residentHandlerTime+4
4:
    movl %cs:residentFrame+0, %eax
    movl %cs:residentFrame+4, %ebx
    movl %cs:residentFrame+8, %ecx
    movl %cs:residentFrame+12, %edx
    movl %cs:residentFrame+16, %esi
    movl %cs:residentFrame+20, %edi
    movw %cs:residentFrame+24, %ds
    movw %cs:residentFrame+26, %es
    movl %cs:residentFrame+32, %ebp
    movw %cs:residentFrame+36, %fs
    movb $0, %cs:residentBusy
    cmpb $0, %cs:residentServed
    je 2f
    iretw
2:
    pushw %cs:residentEntryFlags
1:
    popfw
    ljmpw *%cs:residentPrevious\vector
    .endm

    RESIDENT_ENTRY 15
    RESIDENT_ENTRY 16
    RESIDENT_ENTRY 1A
    RESIDENT_ENTRY 1C
    RESIDENT_ENTRY 20
    RESIDENT_ENTRY 21
    RESIDENT_ENTRY 27
)");

namespace {

enum : uint8_t {
    FirmwareVector = 0x15,
    KeyboardVector = 0x16,
    ClockVector = 0x1A,
    TimerTickVector = 0x1C,
    ProgramEndVector = 0x20,
    DosVector = 0x21,
    StayResidentVector = 0x27,
    CallerBufferSize = IdentityBufferSize,
};

struct Hook {
    uint8_t vector;
    void (*entry)();
    uint32_t* previous;
};

const Hook Hooks[] = {
    {FirmwareVector, ResidentEntry15, &residentPrevious15},     {KeyboardVector, ResidentEntry16, &residentPrevious16},
    {ClockVector, ResidentEntry1A, &residentPrevious1A},        {TimerTickVector, ResidentEntry1C, &residentPrevious1C},
    {ProgramEndVector, ResidentEntry20, &residentPrevious20},   {DosVector, ResidentEntry21, &residentPrevious21},
    {StayResidentVector, ResidentEntry27, &residentPrevious27},
};

// The int 21h functions that end the program: terminate, stay resident, exit with a code.
const uint8_t DosProgramEnds[] = {0x00, 0x31, 0x4C};

// The calls a program makes by the hundred in a row: flash commands (information, read, write) and
// the mailbox's take and program. What they log and write may wait for a later call.
struct BulkCall {
    uint16_t ax;
    uint16_t bx;
    uint16_t bxMask;  // E822h chooses by BL alone
};

const BulkCall BulkCalls[] = {{0xE822, 0x000A, 0x00FF}, {0xE863, 0x0005, 0xFFFF}, {0xE863, 0x0010, 0xFFFF}};
enum : uint16_t { IdentityFunction = 0xE84B, IdentityHeaderAddress = 5 };
enum : uint32_t { BiosTickCount = 0x46C, BiosTicksPerDay = 0x1800B0, TimerTicksPerBiosTick = 65536 };

enum : uint32_t { TimeStampCounterFeature = 1u << 4 };

ResidentMachine* machine;
uint32_t firstBiosTick;

uint32_t Identification(uint32_t leaf, uint32_t& edx)
{
    uint32_t eax = leaf, ebx, ecx;
    // CPUID: the highest leaf in EAX for leaf 0, the feature bits in EDX for leaf 1.
    asm volatile("cpuid" : "+a"(eax), "=b"(ebx), "=c"(ecx), "=d"(edx));
    return eax;
}

// RDTSC on a processor without it would stop the machine; DOSBox has one from cputype=pentium_slow on.
bool HasTimeStampCounter()
{
    uint32_t features = 0;
    if (!HasIdentificationInstruction() || Identification(0, features) < 1) return false;
    Identification(1, features);
    return (features & TimeStampCounterFeature) != 0;
}

bool AnswersWithHeader(const Registers& call, const Registers& answer)
{
    return call.a.x == IdentityFunction && call.b.x == IdentityHeaderAddress && !answer.carry;
}

// DS:SI of the caller, for the services that take a buffer; only bytes the model changed go back.
// Most calls change none, and memory that already holds the answer needs nothing written.
void ServeFirmware(Registers& regs)
{
    const Registers call = regs;
    const uint32_t buffer = LinearOfSegment(regs.ds) + regs.si.x;
    uint8_t bytes[CallerBufferSize];
    uint8_t before[CallerBufferSize];
    FlatCopyIn(buffer, bytes, CallerBufferSize);
    FlatCopyIn(buffer, before, CallerBufferSize);
    machine->firmware.HandleInt15(regs, bytes, CallerBufferSize);
    if (!FlatSame(buffer, bytes, CallerBufferSize)) {
        for (uint8_t i = 0; i < CallerBufferSize; ++i) {
            if (bytes[i] != before[i]) FlatWrite8(buffer + i, bytes[i]);
        }
    }
    if (AnswersWithHeader(call, regs)) {
        machine->bus.ShowRunningHeader(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                                       uint32_t(bytes[3]) << 24);
    }
}

// Scripted keys arrive by DOSBox's clock: the BIOS tick count since the simulator loaded.
void ServeKeyboard(Registers& regs)
{
    uint32_t ticks = FlatRead32(BiosTickCount);
    if (ticks < firstBiosTick) ticks += BiosTicksPerDay;  // the count starts again at midnight
    const uint64_t now = uint64_t(ticks - firstBiosTick) * TimerTicksPerBiosTick;
    if (now > machine->ports.VirtualTicks()) machine->ports.AdvanceTo(now);
    machine->keyboard.HandleInt16(regs);
}

bool IsBulkCall(const Registers& regs)
{
    for (const BulkCall& call : BulkCalls) {
        if (regs.a.x == call.ax && (regs.b.x & call.bxMask) == call.bx) return true;
    }
    return false;
}

bool EndsTheProgram(uint32_t vector, const Registers& regs)
{
    if (vector != DosVector) return vector == ProgramEndVector || vector == StayResidentVector;
    for (uint8_t function : DosProgramEnds) {
        if (regs.a.h == function) return true;
    }
    return false;
}

// The served call's answer goes back; a bulk call leaves its lines and banks for later, up to what
// one flush carries.
uint8_t Answer(Registers& regs, bool bulk)
{
    FrameFromRegisters(regs, residentFrame.regs);
    if (!bulk || machine->bus.PendingFull() || machine->bus.Halted()) machine->bus.Flush();
    if (machine->bus.Halted()) WaitForever();  // the machine is off: DOSBox idles until the harness ends it
    return 1;
}

}  // namespace

// A call passed on may be the program's last: its end, a key the BIOS waits for, or any tick of
// the timer while it idles or hangs after its last flash command.
uint8_t ResidentInterrupt(uint32_t vector)
{
    Registers regs{};
    RegistersFromFrame(residentFrame.regs, regs);
    if (vector == FirmwareVector && FirmwareModel::Serves(regs)) {
        const bool bulk = IsBulkCall(regs);
        ServeFirmware(regs);
        return Answer(regs, bulk);
    }
    if (vector == KeyboardVector && KeyboardModel::Serves(regs.a.h)) {
        ServeKeyboard(regs);
        return Answer(regs, false);
    }
    // DOS and DOSBox read the clock too (AH=00h): what the model does not serve goes on to the BIOS.
    if (vector == ClockVector && ClockModel::Serves(regs.a.h)) {
        machine->clock.HandleInt1A(regs);
        return Answer(regs, false);
    }
    if (vector != DosVector || EndsTheProgram(vector, regs)) machine->bus.Flush();
    return 0;
}

MachineProfile LoadedProfile;

ResidentMachine& StartMachine()
{
    static ResidentMachine started(LoadedProfile);
    return started;
}

void HookInterrupts(ResidentMachine& started)
{
    machine = &started;
    firstBiosTick = FlatRead32(BiosTickCount);
    residentTimed = HasTimeStampCounter() ? 1 : 0;
    residentStackTop = NearOffset(residentStack + sizeof residentStack);
    for (const Hook& hook : Hooks) {
        *hook.previous = DosGetVector(hook.vector);
        DosSetVector(hook.vector, hook.entry);
    }
}

// The copy that answers int 15h is this program when its entry sits at the same offset with the same
// bytes; its counters then lie at the offsets ours do.
HandlerTime ResidentHandlerTime(uint64_t& cycles)
{
    const uint32_t vector = DosGetVector(FirmwareVector);
    const uint16_t entry = NearOffset(reinterpret_cast<const void*>(ResidentEntry15));
    const uint16_t entrySize = uint16_t(NearOffset(reinterpret_cast<const void*>(ResidentEntry16)) - entry);
    const uint32_t resident = LinearOfSegment(uint16_t(vector >> 16));
    if (uint16_t(vector) != entry ||
        !FlatSame(resident + entry, reinterpret_cast<const void*>(ResidentEntry15), entrySize))
        return HandlerTime::NotResident;
    if (FlatRead8(resident + NearOffset(&residentTimed)) == 0) return HandlerTime::NotTimed;
    FlatCopyIn(resident + NearOffset(&residentHandlerTime), &cycles, sizeof cycles);
    return HandlerTime::Timed;
}
