// The board tables of the compatibility rules. Each board id names one notebook model.
#pragma once

#include <stdint.h>

struct UpgradePathRow {
    uint16_t boardId;
    char version[6];  // the intermediate version every later one needs, "0F.xx"
};

enum : uint8_t { UpgradePathRows = 11, OneWayExemptCount = 2, ThresholdBoardCount = 8 };

extern const UpgradePathRow UpgradePathTable[UpgradePathRows];
extern const uint16_t OneWayExemptBoards[OneWayExemptCount];
extern const uint16_t ThresholdBoards[ThresholdBoardCount];
extern const char ThresholdVersion[];
