// The platform query: power state, firmware regions, mailbox presence, region-2 answer.
#pragma once

extern bool OnAcPower;
extern bool CompareRegion2;

void QueryPlatform();
