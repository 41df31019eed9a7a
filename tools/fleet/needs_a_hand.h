// Which runs need someone to go to the machine, and how urgently.
#pragma once

#include <stdint.h>

#include "tools/fleet/run_record.h"

// Worst first; a run of severity Fine needs nobody.
enum class Severity : uint8_t { Failed, Restored, RefusedNeedingAHand, CmosResetFailed, Fine };

// True when the image's own rules (or this Quorin's) refused it: the update was not meant for this
// machine, and running it again changes nothing.
bool RefusedByARule(const RunRecord& record);

// A person's no (declined) needs nobody: someone was at the machine and chose.
Severity SeverityOf(const RunRecord& record);
