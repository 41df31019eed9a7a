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
// DS and ES: 0 means the program's own data segment.
struct Registers {
    Register32 a, b, c, d, si, di;
    uint16_t ds, es;
    uint8_t carry;
    uint8_t zero;  // out only: the zero flag (the keyboard status call answers through it)
};
