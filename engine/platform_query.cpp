// The platform query: power state, firmware regions, mailbox presence, region-2 answer.
#include "engine/platform_query.h"

#include "platform/firmware.h"

uint16_t BoardId;
bool OnAcPower;
bool CompareRegion2;

void QueryPlatform()
{
    OnAcPower = ReadAcPower();
    QueryRegions();
    QueryMailbox();
    if (FirmwareSkipsRegion2()) CompareRegion2 = false;
}
