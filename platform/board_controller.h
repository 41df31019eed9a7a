// The board controller at ports 200h/201h, prepared at start-up on a few boards.
#pragma once

#include <stdint.h>

void BoardControllerWrite(uint8_t reg, uint8_t value);
uint8_t BoardControllerRead(uint8_t reg);
// True when the controller reported idle within 100 tries, false on a time-out.
bool BoardControllerWaitReady();
// Acts only on the boards that need it.
void PrepareBoardController(uint16_t boardId);
