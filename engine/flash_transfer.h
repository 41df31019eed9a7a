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

enum : uint32_t {
    BankSize = 0x1000,
    FlashPieceSize = 0x10000,
    // Extended-memory work areas, each holding ImageSize bytes, three megabytes apart.
    NewImageArea = 0x01600000,
    SavedBiosArea = 0x01900000,
    ReadBackArea = 0x01C00000,
    // Largest flash the work areas hold.
    WorkAreaSpacing = 0x00300000,
};

extern DosBlock TransferBuffer;
extern DosBlock FlashCommandBlock;
extern DosBlock MailboxHeaderRecord;

extern uint32_t ImageSize;
extern uint8_t LastFlashStatus;
extern uint16_t MailboxReply;
extern bool WritePreStep;

bool IssueFlashCommand();
// Copies the PasswordBuffer into the block. The block path's commands carry the copy, not the buffer:
// RequestRomInfo, ReadFlashRange and WriteFromTransferBuffer take it first, and a run of WriteBank
// takes it before its first bank (nothing in a run changes the buffer).
void TakePasswordIntoBlock();
// The information command: afterwards the block's size field holds the flash size.
bool RequestRomInfo();
uint32_t FlashBlockSizeField();
bool MailboxCommand(uint16_t command);
// The whole flash, piece by piece, stored by the firmware at `base`.
bool ReadFlash(uint32_t base);
// Flash offsets [first, first + size) to the same offsets at `base`.
bool ReadFlashRange(uint32_t base, uint32_t first, uint32_t size);
// Programs bank n from NewImageArea; `dataOmitted` only on the mailbox path's second pass. The block
// path sends the password last taken into the block.
bool WriteBank(uint16_t bank, bool dataOmitted);
// The block path's write of `size` bytes from TransferBuffer to `flashOffset`.
bool WriteFromTransferBuffer(uint32_t flashOffset, uint32_t size);
