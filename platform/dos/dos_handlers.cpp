// Ctrl+C / Ctrl+Break and critical-error handlers; DOS restores both vectors from the PSP at exit.
#include "platform/dos/dos_vectors.h"
#include "platform/platform.h"

namespace {

__attribute__((naked)) void IgnoreBreak()
{
    // Int 23h: returning with IRET tells DOS to carry on as if no key had been pressed.
    asm("iretw");
}

__attribute__((naked)) void FailCriticalError()
{
    // Int 24h: AL = 3 answers Fail, so the DOS call fails and its caller reports it.
    asm("movb $3, %al\n\tiretw");
}

}  // namespace

void DosIgnoreBreak() { DosSetVector(0x23, IgnoreBreak); }

void DosFailCriticalErrors() { DosSetVector(0x24, FailCriticalError); }
