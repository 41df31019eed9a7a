// Which runs need someone to go to the machine, and how urgently.
#pragma once

#include <stdint.h>

#include "tools/fleet/run_record.h"

// Worst first; a run of severity Fine needs nobody.
enum class Severity : uint8_t { Failed, Restored, RefusedNeedingAHand, Fine };

// True when the image's own compatibility rules refused it: the update was not meant for this
// machine, and running it again changes nothing.
bool RefusedByARule(uint16_t reason);

Severity SeverityOf(const RunRecord& record);
