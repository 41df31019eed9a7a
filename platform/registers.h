// The register record of a software interrupt, shared by the program, its bindings and the
// virtual notebook's models.
#pragma once

#include <stdint.h>

// One 32-bit register with its 16-bit and 8-bit views: r.a.e is EAX, r.a.x is AX, r.a.h is AH.
union Register32 {
    uint32_t e;
    uint16_t x;
    struct {
        uint8_t l;
        uint8_t h;
    };
};

// The register record of a software interrupt. Build it fresh (zeroed) for every call.
// DS and ES: 0 means the program's own data segment. Carry goes in and comes back: a call that
// reports failure through carry sets it first, so a handler that does not exist reads as failure.
struct Registers {
    Register32 a, b, c, d, si, di;
    uint16_t ds, es;
    uint8_t carry;  // in and out
    uint8_t zero;   // out only: the zero flag (the keyboard status call answers through it)
};
