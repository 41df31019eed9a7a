// The platform query: power state, firmware regions, mailbox presence, region-2 answer.
#include "engine/platform_query.h"

#include "platform/firmware.h"

uint16_t BoardId;
bool OnAcPower;
bool CompareRegion2;

namespace {

// APM Get Power Status for all devices. BH = 0 is battery; on-line, backup and "not reported" count as AC.
bool ReadAcPower()
{
    Registers regs = {};
    regs.a.x = 0x530A;
    regs.b.x = 0x0001;
    CallFirmware(regs);
    return !regs.carry && regs.b.h != 0;
}

void QueryRegion2Comparison()
{
    Registers regs = {};
    regs.a.x = 0xE822;
    regs.b.l = 0x0B;
    CallFirmware(regs);
    if (regs.a.h == 0 && regs.b.l == 1) CompareRegion2 = false;
}

}  // namespace

void QueryPlatform()
{
    OnAcPower = ReadAcPower();
    QueryRegions();
    QueryMailbox();
    QueryRegion2Comparison();
}
