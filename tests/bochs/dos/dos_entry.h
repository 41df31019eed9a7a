// The stand-in DOS's assembly: its int 21h entry, the wrappers around the firmware simulator's int 15h
// and int 16h, the trip that leaves DS and ES at 64 KB limits, a program's start and its way back.
#pragma once

#include <stdint.h>

extern "C" {

// The caller's registers at int 21h; the service's answer goes back through them.
struct DosFrame {
    uint32_t eax, ebx, ecx, edx, esi, edi;
    uint16_t ds, es;
    uint8_t carry;
};

extern DosFrame dosFrame;
// Far pointers (offset, then segment) the wrappers pass int 15h and int 16h on to.
extern uint32_t wrapped15;
extern uint32_t wrapped16;
// The timer's int 08h, wrapped to know when a DOS call comes from the tick (a resident program writing in
// the background) rather than from a program: only a program's calls model a DOS or a memory manager
// that passes through protected mode. Limits dropped under a program's running code would fault any
// flat real mode program, guarded or not.
extern uint32_t wrappedTimer;
extern uint8_t inTimerTick;
// What the entries counted since the loader last cleared them: the times they left DS and ES at 64 KB
// limits after a DOS call and after a firmware call; the timer's interrupts, and those of them that
// came while the running program's own code ran (its CS); and the DOS and firmware calls that program
// made with interrupts disabled.
struct EntryCounts {
    uint32_t dosDrops, firmwareDrops, timerTicks, ticksInProgram, callsInterruptsOff;
};
extern EntryCounts entryCounts;
// The running program's segment: its PSP, CS, DS, ES and SS.
extern uint16_t programSegment;
// Set once the firmware simulator has said that the machine is down: the next timer tick outside DOS
// ends the running program there, as a harness ends an emulator that waits for ever.
extern uint8_t machineHalted;
extern uint8_t inDos;
// Bytes written to port 42h while the single-step trap ran.
extern uint8_t trapBytes[16];
extern uint16_t trapCount;

void DosEntry();
void FirmwareWrapper15();
void FirmwareWrapper16();
void TimerWrapper();
void TrapEntry();

// Runs the .COM whose PSP is at `psp` (its bytes at offset 100h); returns once its int 21h 4Ch or 31h
// called ReturnToLoader, or a timer tick found the machine halted.
void RunProgram(uint16_t psp);
[[noreturn]] void ReturnToLoader();

// DS and ES keep their segments but get 64 KB limits, as a memory manager or a firmware that passed
// through protected mode leaves them; every other register, GS's limit included, stays.
void DropDataLimits();
void SetUpDropTable();

// Defined by the service: answers the call in dosFrame.
void DosService();
}
