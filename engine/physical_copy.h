// Copies between conventional memory (DOS blocks, by linear address) and physical addresses.
#pragma once

#include <stdint.h>

void CopyFromPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count);
void CopyToPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count);
