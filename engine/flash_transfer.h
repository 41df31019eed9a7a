// Flash transfers through the firmware: the command block, the information command, the mailbox.
#pragma once

#include <stdint.h>

// A block of conventional memory from DOS; segment 0 until the allocation succeeds.
struct DosBlock {
    uint16_t segment;
};

inline uint32_t LinearAddress(DosBlock block) { return uint32_t(block.segment) << 4; }

enum : uint32_t {
    TransferBufferSize = 65536,
    FlashCommandBlockSize = 111,
    MailboxHeaderRecordSize = 17,
};

// FlashCommandBlock field offsets (little-endian).
enum : uint8_t {
    BlockSignature = 0,
    BlockBufferAddress = 8,
    BlockFlashOffset = 16,
    BlockSize = 20,
    BlockCommand = 24,
    BlockPassword = 28,
    BlockChecksum = 110,
};

enum : uint16_t { FlashCommandInformation = 0, FlashCommandRead = 2, FlashCommandWrite = 3 };

extern DosBlock TransferBuffer;
extern DosBlock FlashCommandBlock;
extern DosBlock MailboxHeaderRecord;

extern uint32_t ImageSize;
extern uint8_t LastFlashStatus;
extern uint16_t MailboxReply;
extern bool WritePreStep;

bool IssueFlashCommand();
// The information command: afterwards the block's size field holds the flash size.
bool RequestRomInfo();
uint32_t FlashBlockSizeField();
bool MailboxCommand(uint16_t command);
