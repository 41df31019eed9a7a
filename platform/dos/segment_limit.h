// A segment register's limit, set by a brief trip into protected mode and kept by real mode after it.
#pragma once

#include <stdint.h>

// GsDsEs: the program's flat real mode, where DS and ES need the limit too for 32-bit string
// instructions; they keep their segments, GS holds 0. Es: ES alone, for a resident program's string
// moves between two physical addresses; ES keeps its segment.
enum class SegmentRegister : uint8_t { Fs = 1, Gs = 2, GsDsEs = 6, Es = 8 };
enum class SegmentLimit : uint8_t { Flat4GB, Real64KB };

// Leaves FS or GS holding segment 0 with `limit` (DS and ES keep their segments); no other segment
// register is touched, so a resident program can keep its hands off the GS of the program it serves.
// Interrupts must be off.
void LoadSegmentLimit(SegmentRegister which, SegmentLimit limit);
