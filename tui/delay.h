// Millisecond waits on timer channel 2.
#pragma once

#include <stdint.h>

void DelayMs(uint16_t milliseconds);
