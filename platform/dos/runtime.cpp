// The memory routines g++ emits calls to even in a freestanding program.
#include <stddef.h>
#include <stdint.h>

// Loops here must stay loops: recognised as a pattern they would become calls to themselves.
#define PLAIN_LOOPS __attribute__((optimize("no-tree-loop-distribute-patterns")))

extern "C" {

PLAIN_LOOPS void* memset(void* destination, int value, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    while (count--) *d++ = uint8_t(value);
    return destination;
}

PLAIN_LOOPS void* memcpy(void* destination, const void* source, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    while (count--) *d++ = *s++;
    return destination;
}

PLAIN_LOOPS void* memmove(void* destination, const void* source, size_t count)
{
    uint8_t* d = static_cast<uint8_t*>(destination);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    if (d < s) {
        while (count--) *d++ = *s++;
    } else {
        while (count--) d[count] = s[count];
    }
    return destination;
}

PLAIN_LOOPS int memcmp(const void* left, const void* right, size_t count)
{
    const uint8_t* l = static_cast<const uint8_t*>(left);
    const uint8_t* r = static_cast<const uint8_t*>(right);
    for (; count > 0; --count, ++l, ++r) {
        if (*l != *r) return *l < *r ? -1 : 1;
    }
    return 0;
}
}
