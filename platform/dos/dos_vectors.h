// Interrupt vectors through DOS (int 21h 25h/35h), for the program's handlers and a resident one's.
#pragma once

#include <stdint.h>

// Segment << 16 | offset, as the vector table holds it.
uint32_t DosGetVector(uint8_t vector);
// `handler` lies in the caller's own segment.
void DosSetVector(uint8_t vector, void (*handler)());
