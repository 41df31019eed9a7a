// The stand-in DOS: files held in extended memory, memory blocks, handles, the PSP and vectors, just
// enough for QUORIN.COM and FWSIM.COM.
#pragma once

#include <stdint.h>

enum : uint8_t { MaxFiles = 12, NoFile = 0xFF };
// A file's bytes live at its slot. 2 MB apart and at most 1 MB long, so no file byte has address bit
// 20 set: they stay where they are whether A20 is open or not. The last slot ends below 64 MB.
enum : uint32_t { FileBase = 0x02800000, FileSlot = 0x00200000, FileCapacity = 0x00100000 };

struct DosFile {
    char name[13];
    uint32_t size;
    bool written;  // by a program: the run hands it back
};

extern DosFile dosFiles[MaxFiles];
extern uint8_t dosFileCount;

inline uint32_t FileAddress(uint8_t file) { return FileBase + uint32_t(file) * FileSlot; }
// The file named so (any folder or drive before the name is ignored), or NoFile.
uint8_t FindFile(const char* name);
// A new empty file, or the one of that name emptied.
uint8_t CreateFile(const char* name);

// Where the program's handles 1 and 2 write.
extern uint8_t consoleFile;
extern uint16_t currentPsp;

// Conventional memory the blocks come from, in paragraphs.
void SetArena(uint16_t first, uint16_t end);
// The largest free block, owned by `owner`; 0 when nothing is free.
uint16_t AllocateLargest(uint16_t owner, uint16_t& paragraphs);

// What the last int 21h 4Ch or 31h saw and did.
struct ProgramEnd {
    uint8_t code;
    bool resident;
    uint16_t residentParagraphs;
    uint8_t fastA20;        // port 92h as the program left it
    const char* limits[3];  // GS, DS, ES as the program left them
    bool wraps;             // a write above 1 MB lands 1 MB lower
};
extern ProgramEnd programEnd;

// GS's limit at a watched program's DOS calls, each time it changed: "64K", "4G" or "partial".
enum : uint8_t { GsLimitChanges = 8 };
struct GsLimits {
    bool watched;
    uint8_t count;
    const char* limits[GsLimitChanges];
};
extern GsLimits gsLimits;

// The firmware simulator's log, watched for the line that says the machine went down; the stop text
// seen there, or null.
extern uint8_t simulatorLog;
extern const char* haltedOn;
// After a program the halted machine left for good: what it left, its blocks and handles freed.
void EndHaltedProgram();

// Whether a write at FFFF:0710 lands on 0000:0700.
bool A20Wraps();
