// What start-up leaves behind for the rest of the program.
#pragma once

#include <stdint.h>

enum : uint16_t { OldestSupportedBoard = 0x03DC };

extern uint16_t BoardId;

// Largest flash the work areas hold: they are three megabytes apart.
enum : uint32_t { WorkAreaSpacing = 0x00300000 };
