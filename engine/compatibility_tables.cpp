// The board tables of the compatibility rules.
#include "engine/compatibility_tables.h"

// CheckUpgradePath takes a board's first row strictly between both versions, so order matters:
// 0x0412 going from F.10 to F.20 gets 0F.12, not 0F.1A.
const UpgradePathRow UpgradePathTable[UpgradePathRows] = {
    {0x0412, "0F.12"}, {0x0412, "0F.1A"}, {0x0419, "0F.0C"}, {0x0426, "0F.21"}, {0x0431, "0F.05"}, {0x0440, "0F.30"},
    {0x0447, "0F.11"}, {0x0452, "0F.16"}, {0x0458, "0F.40"}, {0x0463, "0F.09"}, {0x0470, "0F.22"},
};

const uint16_t OneWayExemptBoards[OneWayExemptCount] = {0x0426, 0x0458};

const uint16_t ThresholdBoards[ThresholdBoardCount] = {
    0x0431, 0x0440, 0x0447, 0x0452, 0x0463, 0x0470, 0x0475, 0x0480,
};

// Compared in hexadecimal; a major other than 0F leaves ThresholdRule silent.
const char ThresholdVersion[] = "0F.20";
