// Copies between conventional memory (DOS blocks, by linear address) and physical addresses.
#pragma once

#include <stdint.h>

void CopyFromPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count);
void CopyToPhysical(uint32_t conventional, uint32_t base, uint32_t offset, uint32_t count);
// Between two physical areas.
void CopyPhysical(uint32_t destination, uint32_t source, uint32_t count);
