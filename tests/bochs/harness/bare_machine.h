// The bare machine under the cases: output on port E9h, the end of the run, exceptions caught, probes of
// the segment limits and far bytes in real mode.
#pragma once

#include <stdint.h>

void Print(const char* text);
void PrintHex(uint32_t value, uint8_t digits);
void PrintDecimal(uint32_t value);
// Writes "Shutdown" to port 8900h: Bochs ends.
[[noreturn]] void ShutDown();

// Runs `body`; false when it raised an exception, which ends it where it stood.
extern "C" bool RunGuarded(void (*body)());
// "#GP", "#SS" or "#UD": what the last body that did not finish raised.
const char* LastFault();

enum class Segment : uint8_t { Gs, Ds, Es, Fs };
// A byte read through `which` holding 0 at a 32-bit offset above 64 KB and at the last of 4 GB: "4G" when
// both work, "64K" when both fault, "partial" otherwise.
const char* LimitOf(Segment which);

// Real-mode accesses at segment:offset, within any limit, for the A20 wrap.
uint8_t FarReadByte(uint16_t segment, uint16_t offset);
void FarWriteByte(uint16_t segment, uint16_t offset, uint8_t value);

// Defined by the cases.
void RunCases();
// Defined by cases that have more to hand back when an exception outside a guarded body ends the run.
[[gnu::weak]] void AfterUnguardedFault();
