// A notebook described as `key = value` lines: what the firmware answers and which faults it has.
// The record is plain data: it is copied byte for byte to the process (or resident program) that runs it.
//
// Keys beyond the plain ones (numbers are decimal or 0x hexadecimal):
//   flash_size = N           bytes of the flash device, at most 16 MB (any N: the firmware reports it as is)
//   flash_file = NAME        the flash persists in this file, relative to the run's directory; a missing
//                            file is an erased flash, a file of another size stops the run
//   screen_dump = NAME       the shown video page goes to this file (relative to the run's directory,
//                            emptied when the run's first dump is written) before each key of the
//                            script is handed to the program and once more when the run ends; the
//                            format is in sim/screen_dump.h. Absent: no dumps
//   swap_file = NAME, swap_file_with = OTHER, swap_file_open = N   from the Nth open of the
//                            program's file NAME on (default 2: the one after the check), the program
//                            reads the file OTHER instead: a disk changed between two reads; host build only
//   screen_dump_pages = yes|no   also a dump each time the program shows a page (a full redraw:
//                            the progress of an update), headed "--- page at N ms"; host build only
//   identity_header = yes|no   E84Bh BX=5 answers with the running BIOS's header address
//   header_offset = N        where that header lies in the flash; default: 64 bytes below its end
//   identity_names = yes|no  E84Bh BX=0 answers with the two texts
//   identity_first = TEXT, identity_second = TEXT   the two texts; together with their NULs in 80 bytes
//   one_way_query = suppress|show|none   E845h: BH=1, BH=0, or carry set
//   cmos_reset = yes|no      E841h BX=1 succeeds or fails
//   power_control = yes|refused|ignored  E826h/EA5Ah: the machine goes down, carry set, or nothing
//   password_refusal_status = N   AH with which E822h BL=06h refuses a wrong password
//   password_form = cells|bytes   the one form in which this firmware takes the setup password, on
//                            every path: two bytes a character (the second 0), or one byte a character
//   fail_write = BANK STATUS [TIMES [AFTER]]   the write covering 4 KB bank BANK (block command 3 or
//                            mailbox command 10h) fails with AH=STATUS the first TIMES times (absent or
//                            0: always), once AFTER writes of it have gone well (default 0); each line
//                            adds a rule, at most 4
//   fail_buffer = BANK STATUS [TIMES [AFTER]]  one such rule for mailbox command 5
//   lie_write = BANK flip|old [TIMES]   the write of BANK answers success while the flash keeps other
//                            bytes: one bit flipped at 800h into the bank, or the old bank; the first
//                            TIMES writes of it (absent or 0: always)
//   fail_begin = yes|no, fail_end = yes|no   the flash begin or end call (E822h BL=08h, 09h) fails
//                            with 86h; the writes go on working
//   ac_lost_at_bank = BANK   from the write of BANK on, the power status says battery
//   power_lost_at_bank = BANK   the notebook loses power while it writes BANK: the banks before it
//                            hold what was written, BANK is erased (all FFh), the rest is as it was,
//                            and the run stops there
//   corrupt_read_passes = N [N ...]    up to 8 read passes (counted from 1; a pass begins with each read
//                            at flash offset 0) that deliver the byte at corrupt_read_offset changed:
//                            XOR 1 + (pass mod 255), so no two bad reads agree
//   corrupt_read_offset = N  default 0x20000
//   fail_read_pass = N       every read of pass N fails (0: none)
//   missing_functions = AX [AX ...]   up to 8 int 15h functions the firmware lacks: it returns from
//                            them with every register and flag as they came
//   clock = YYYY-MM-DD HH:MM:SS   what the real-time clock (int 1Ah) answers, the same all run long;
//                            default 2026-12-18 07:29:01
//   smbios = none|2|3        SMBIOS tables in memory on the host build (none: default); DOSBox has none
//   smbios_entry = N         the entry point's address, a 16-byte boundary from 0xF0000 (default 0xF0000)
//   smbios_table = N         the structure table's address, below or above 1 MB (default 0xE0000)
//   smbios_manufacturer = TEXT, smbios_product = TEXT, smbios_serial = TEXT, smbios_board_serial = TEXT
//                            the system's (type 1) and the board's (type 2) strings; empty: not given
//   smbios_uuid = 8-4-4-4-12 hex digits   the system's UUID (default all zero: none set)
//   smbios_damage = none|checksum|outside|long|string|no_end|stuck|above_4gb   one way the tables are
//                            damaged (sim/machine_profile.h says how each is)
//   keys = TOKENS            the key script of int 16h; each keys line adds to it (at most 64 keys):
//                            Esc Enter GreyEnter Tab Backspace F1 F10 Up GreyUp Down GreyDown Left Right
//                            Delete, a code 0x4400, a text "abc" (one key per character), and @N: the keys
//                            after it arrive when virtual time reaches N ms (times never go back)
#pragma once

#include <stdint.h>

enum CpuMode : uint8_t { CpuModeReal, CpuModeProtected, CpuModeVirtual8086 };
enum OneWayQuery : uint8_t { OneWaySuppress, OneWayShow, OneWayNone };
enum PowerControl : uint8_t { PowerControlYes, PowerControlRefused, PowerControlIgnored };
enum PasswordForm : uint8_t { PasswordFormCells, PasswordFormBytes };
enum SmbiosVersion : uint8_t { SmbiosNone, Smbios2, Smbios3 };
// How a profile's SMBIOS tables are damaged, each way a reader must not follow.
enum SmbiosDamage : uint8_t {
    SmbiosWhole,
    SmbiosBadChecksum,     // the entry point's checksum is off
    SmbiosOutsideMemory,   // the table address points where no memory is
    SmbiosLongStructure,   // the system structure's length runs past the table
    SmbiosStringPastEnd,   // the system serial's string index is past its strings
    SmbiosNoEnd,           // the table ends inside the system structure's strings: no double zero
    SmbiosStuckStructure,  // a structure of length 0 after the system structure: a walk that trusts it loops
    SmbiosAbove4Gb,        // SMBIOS 3 with the table above 4 GB
};

struct ProfileRegion {
    uint32_t start;  // bytes from the start of the image, a multiple of 4096
    uint32_t size;   // bytes; 0 = not reported (regions 3 and 4)
};

// A write or buffering command that fails for one bank.
struct BankFault {
    uint16_t bank;
    uint8_t status;
    uint8_t active;
    uint16_t times;  // 0: every time
    uint16_t after;  // writes of the bank that go well before the rule strikes
};

enum LieMode : uint8_t { LieFlip, LieOld };

// A write of one bank that answers success while the flash keeps other bytes.
struct LyingWrite {
    uint16_t bank;
    uint8_t mode;  // LieMode
    uint8_t active;
    uint16_t times;  // 0: every time
};

// The real-time clock's fixed date and time.
struct ProfileClock {
    uint16_t year;
    uint8_t month;
    uint8_t day;
    uint8_t hour;
    uint8_t minute;
    uint8_t second;
};

struct ScriptedKey {
    uint32_t atMs;  // arrives when virtual time reaches this
    uint16_t code;
};

enum : uint8_t {
    ProfileTextSize = 33,
    ProfilePathSize = 96,
    ProgramFileNameSize = 13,  // 8.3 and the terminator
    WriteFaultLimit = 4,
    IdentityBufferSize = 80,
    IdentityTextSize = IdentityBufferSize - 1,
    ScriptedKeyLimit = 64,
    CorruptPassLimit = 8,
    MissingFunctionLimit = 8,
};
enum : uint32_t {
    FlashSizeLimit = 0x1000000,
    HeaderOffsetNearEnd = 0xFFFFFFFF,  // the header lies 64 bytes below the end of the flash
};
enum : uint16_t { NoBank = 0xFFFF };

struct MachineProfile {
    uint16_t boardId;
    uint8_t boardIdService;  // 0: function E800h is unknown to the firmware
    uint8_t cpuMode;
    char cpuVendor[13];
    uint8_t apm;     // 0: no APM power-status service
    uint8_t acLine;  // BH of the power status: 0 battery, 1 on-line, 2 backup, FFh unknown
    uint8_t regionsService;
    ProfileRegion regions[4];
    uint8_t region2Compare;  // 0: the firmware asks to leave region 2 out of verification
    uint8_t mailbox;
    uint32_t mailboxAddress;
    uint16_t mailboxAcceptance;
    uint32_t flashSize;
    char flashFile[ProfilePathSize];   // empty: the flash lives for one run
    char screenDump[ProfilePathSize];  // empty: no screen dumps
    uint8_t screenDumpPages;
    char swapFile[ProgramFileNameSize];
    char swapFileWith[ProfilePathSize];
    uint8_t swapFileOpen;
    char setupPassword[ProfileTextSize];  // empty: no password required
    uint8_t passwordRefusalStatus;
    uint8_t passwordForm;
    uint8_t identityHeader;
    uint32_t headerOffset;  // or HeaderOffsetNearEnd
    uint8_t identityNames;
    char identityFirst[IdentityTextSize];
    char identitySecond[IdentityTextSize];
    uint8_t oneWayQuery;
    uint8_t cmosReset;
    uint8_t powerControl;
    uint32_t dosFreeMemory;     // bytes DOS can hand out in blocks
    uint16_t failInfoCommands;  // the first n information commands fail
    uint8_t failInfoStatus;
    BankFault failWrites[WriteFaultLimit];
    uint8_t failWriteCount;
    BankFault failBuffer;
    LyingWrite lieWrite;
    uint8_t failBegin;
    uint8_t failEnd;
    uint16_t acLostAtBank;     // NoBank: never
    uint16_t powerLostAtBank;  // NoBank: never
    uint16_t corruptReadPasses[CorruptPassLimit];
    uint8_t corruptReadPassCount;
    uint32_t corruptReadOffset;
    uint16_t failReadPass;  // 0: none
    uint16_t missingFunctions[MissingFunctionLimit];
    uint8_t missingFunctionCount;
    uint8_t boardControllerBusyReads;  // busy reads of register 82h after each command
    uint8_t boardControllerStuck;      // never ready
    uint8_t boardControllerLocation7F3B;
    uint8_t cmosUpperF1;
    ProfileClock clock;
    uint8_t smbios;        // SmbiosVersion
    uint32_t smbiosEntry;  // where the entry point lies: a 16-byte boundary from F0000h to FFFF0h
    uint32_t smbiosTable;  // where the structure table lies
    char smbiosManufacturer[ProfileTextSize];
    char smbiosProduct[ProfileTextSize];
    char smbiosSerial[ProfileTextSize];
    char smbiosUuid[37];  // 8-4-4-4-12 hex digits; the host build reads it (DOSBox has no tables)
    char smbiosBoardSerial[ProfileTextSize];
    uint8_t smbiosDamage;  // SmbiosDamage
    ScriptedKey keys[ScriptedKeyLimit];
    uint8_t keyCount;
};

void SetDefaultProfile(MachineProfile& profile);

struct ProfileError {
    uint32_t line;  // 0: no error
    const char* reason;
};

// Applies the lines of `text` over `profile` (start from SetDefaultProfile). Unknown keys,
// malformed values and values out of range are errors: a typo must not pass for a setting.
// Settings that contradict each other are reported at the later of their lines.
bool ParseMachineProfile(const char* text, uint32_t length, MachineProfile& profile, ProfileError& error);
// The name of key `index` of the profile, or null past the last.
const char* ProfileKeyName(uint8_t index);
