// One call-log entry as a short readable line, the same on every host:
// "int15 E822 ebx=0000000A", "flash write 0001F000", "out 72 F1", "in 61 21", "flat on",
// "alloc 65536 2000", "free 2000", "exit 1", "hook 23", "int 10 eax=00000E41", "wait forever",
// "int16 10 -> 4400", "int16 11 -> none", "int16 05 011B", "int16 05 011B lost",
// "power cycle", "power off", "stdout 42" (bytes written), "int10 00 mode 03", "int10 01 shape 2000",
// "int10 05 page 1", "int10 10 intensity", "int10 0E 41", "bell", "int1A 04" (a clock read).
// The virtual time is in LogEntry::ms.
#pragma once

#include <stdint.h>

#include "sim/sim_bus.h"

enum : uint8_t { LogLineSize = 40, DecimalSize = 11 };

// Writes the line with its NUL into `line`; returns its length.
uint8_t FormatLogLine(const LogEntry& entry, char (&line)[LogLineSize]);

// `value` in decimal with its NUL into `text`; returns its length. The simulator prints numbers with it too.
uint8_t FormatDecimal(uint32_t value, char (&text)[DecimalSize]);
