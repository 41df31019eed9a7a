// The seam between Quorin and the machine: every DOS, BIOS, port and memory access goes through here.
// Two bindings implement it: platform/dos (the real program) and platform/host (the virtual notebook).
#pragma once

#include <stdint.h>

#include "platform/registers.h"

// Issues software interrupt `vector` with `regs`; returns with the registers as the handler left them.
void CallInterrupt(uint8_t vector, Registers& regs);
// Same, with DS:SI pointing at `buffer` in the program's data (`size` bytes the handler may read or write).
void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t size);
// Int 10h with the four registers the video BIOS functions take; returns AX as the BIOS left it. The
// screen makes tens of thousands of these calls: no register record is built or read back.
uint16_t CallVideoInterrupt(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);
// Same, with ES:BP at `text` in the program's data: AH=13h's string of CX characters.
uint16_t CallVideoInterruptWithText(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, const char* text);

// Flat real mode: GS, DS and ES with a 4 GB limit and the A20 gate open. Valid only in real mode.
void SetFlatMode(bool on);
uint8_t ReadPhysByte(uint32_t address);
uint32_t ReadPhysDword(uint32_t address);
void WritePhysByte(uint32_t address, uint8_t value);
void WritePhysDword(uint32_t address, uint32_t value);

// Whole ranges in one call each (32-bit string instructions in flat real mode); any count.
void CopyPhysical(uint32_t destination, uint32_t source, uint32_t count);
bool SamePhysical(uint32_t a, uint32_t b, uint32_t count);
// Little-endian dwords added, carries dropped; `count` is a multiple of 4.
uint32_t SumPhysicalDwords(uint32_t address, uint32_t count);
void FillPhysical(uint32_t address, uint8_t value, uint32_t count);
// Feeds the range into a running CRC-32 of platform/crc32.h (Crc32Update's value), any count.
uint32_t Crc32Physical(uint32_t crc, uint32_t address, uint32_t count);
// Between the program's own data and physical memory.
void WriteProgramToPhysical(uint32_t address, const void* bytes, uint16_t count);
void ReadPhysicalToProgram(void* bytes, uint32_t address, uint16_t count);

void OutPort8(uint16_t port, uint8_t value);
uint8_t InPort8(uint16_t port);
// Returns the flags to hand back to RestoreInterrupts.
uint32_t DisableInterrupts();
void RestoreInterrupts(uint32_t savedFlags);

bool InProtectedMode();
bool IsIntelProcessor();

// DOS services.
// Arguments after the program name, split at blanks and tabs; index from 0.
uint16_t DosArgumentCount();
const char* DosArgument(uint16_t index);
void DosWriteStdout(const char* bytes, uint16_t count);

// Binary files. A handle is >= 0; -1 means the call failed.
int16_t DosOpenFile(const char* name);
// Bytes read (0 at end of file), or -1 on a read error.
int32_t DosReadFile(int16_t handle, void* buffer, uint16_t count);
// Reads into conventional memory at a linear address (a DOS block), not into the program's data.
int32_t DosReadFileToLinear(int16_t handle, uint32_t linear, uint16_t count);
bool DosSeekFile(int16_t handle, uint32_t position);
void DosCloseFile(int16_t handle);
// Appends `count` bytes to the file `name`, created when it does not exist; false when a step failed
// (no such folder, write-protected, disk full).
bool DosAppendToFile(const char* name, const void* bytes, uint16_t count);

// The program's environment variable `name` (upper case, as SET stores it) into `value` with its NUL.
enum EnvironmentLookup : uint8_t { EnvironmentNotSet, EnvironmentFound, EnvironmentTooLong };
EnvironmentLookup DosEnvironmentValue(const char* name, char* value, uint16_t capacity);

// Conventional memory blocks. Segment of the new block, or 0 when DOS has no room.
uint16_t DosAllocate(uint32_t bytes);
void DosFree(uint16_t segment);
inline uint32_t LinearOfSegment(uint16_t segment) { return uint32_t(segment) << 4; }

// Waits with interrupts enabled until the machine is switched off or reset; the program's end
// when it must not return to DOS.
[[noreturn]] void WaitForever();

// Routines run at exit, last registered first.
void DosAtExit(void (*routine)());
[[noreturn]] void DosExit(uint8_t code);

// Ctrl+C and Ctrl+Break do nothing; every critical error is answered with Fail.
void DosIgnoreBreak();
void DosFailCriticalErrors();

// The program's entry, called by each binding once its runtime is ready. Never returns.
[[noreturn]] void QuorinMain();
