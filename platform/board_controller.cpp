// The board controller at ports 200h/201h, prepared at start-up on a few boards.
#include "platform/board_controller.h"

#include "platform/platform.h"
#include "platform/timer.h"

namespace {

enum : uint16_t { IndexPort = 0x200, DataPort = 0x201 };
enum : uint8_t {
    CommandRegister = 0x82,
    LocationHighRegister = 0x84,
    LocationLowRegister = 0x85,
    DataRegister = 0x86,
    CommandLoad = 0x01,   // addressed location into the data register
    CommandStore = 0x02,  // data register into the addressed location
    ReadyTries = 100,
};
enum : uint16_t { ReadyPollTicks = 11933 };  // 10 ms

// Models whose controller must have bit 2 of location 7F3Bh set before a flash update.
const uint16_t BoardsNeedingPreparation[] = {0x0412, 0x0419, 0x0426, 0x0431};

bool NeedsPreparation(uint16_t boardId)
{
    for (uint16_t board : BoardsNeedingPreparation) {
        if (board == boardId) return true;
    }
    return false;
}

}  // namespace

void BoardControllerWrite(uint8_t reg, uint8_t value)
{
    OutPort8(IndexPort, reg);
    OutPort8(DataPort, value);
}

uint8_t BoardControllerRead(uint8_t reg)
{
    OutPort8(IndexPort, reg);
    return InPort8(DataPort);
}

bool BoardControllerWaitReady()
{
    for (uint8_t attempt = 0; attempt < ReadyTries; ++attempt) {
        if (BoardControllerRead(CommandRegister) == 0) return true;
        WaitTimerTicks(ReadyPollTicks);
    }
    return false;
}

void PrepareBoardController(uint16_t boardId)
{
    if (!NeedsPreparation(boardId)) return;
    BoardControllerWrite(LocationHighRegister, 0x7F);
    BoardControllerWrite(LocationLowRegister, 0x3B);
    if (!BoardControllerWaitReady()) return;
    BoardControllerWrite(CommandRegister, CommandLoad);
    if (!BoardControllerWaitReady()) return;
    BoardControllerWrite(DataRegister, uint8_t(BoardControllerRead(DataRegister) | 0x04));
    if (!BoardControllerWaitReady()) return;
    BoardControllerWrite(CommandRegister, CommandStore);
    BoardControllerWaitReady();
}
