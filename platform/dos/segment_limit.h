// A segment register's limit, set by a brief trip into protected mode and kept by real mode after it.
#pragma once

#include <stdint.h>

enum class SegmentRegister : uint8_t { Fs, Gs };
enum class SegmentLimit : uint8_t { Flat4GB, Real64KB };

// Leaves `which` holding segment 0 with `limit`; no other segment register is touched, so a resident
// program can keep its hands off the GS of the program it serves. Interrupts must be off.
void LoadSegmentLimit(SegmentRegister which, SegmentLimit limit);
