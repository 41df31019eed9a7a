// The platform query: power state, firmware regions, mailbox presence, region-2 answer.
#pragma once

#include <stdint.h>

extern uint16_t BoardId;
extern bool OnAcPower;
extern bool CompareRegion2;

void QueryPlatform();
