// The run record's format: the one line Quorin appends to the file QUORINLOG names at the end of a
// run, and that quorin-fleet reads. Both ends take its fields, words and rules from here.
//   Q3,DATE,TIME,BOARD,FLASH_KB,PATH,MANUFACTURER,PRODUCT,SERIAL,UUID,BOARD_SERIAL,SWITCHES,IMAGE,RUNNING,
//   NEW,OUTCOME,REASON,ATTEMPTS,CMOS,EXIT CR LF
// A field the run never learned is "-".
#pragma once

#include <stdint.h>

#include "base/enum_table.h"

inline constexpr char RunRecordVersion[] = "Q3";
inline constexpr char UnknownField[] = "-";

enum RunRecordField : uint8_t {
    FieldVersion,
    FieldDate,
    FieldTime,
    FieldBoard,
    FieldFlashKb,
    FieldPath,
    // The machine as its SMBIOS tables name it.
    FieldManufacturer,
    FieldProduct,
    FieldSerial,
    FieldUuid,
    FieldBoardSerial,
    FieldSwitches,
    FieldImage,
    FieldRunning,
    FieldNew,
    FieldOutcome,
    FieldReason,
    FieldAttempts,
    FieldCmos,
    FieldExit,
    RunRecordFieldCount
};

// What the run did to the BIOS (or the microcode area).
enum RunOutcome : uint8_t {
    OutcomeUpdated,   // programmed and read back whole
    OutcomeRefused,   // nothing programmed: a check, a rule of the image, or the firmware said no
    OutcomeDeclined,  // nothing programmed: the person at the machine said no
    OutcomeRestored,  // failed; the flash holds what it held before
    OutcomeFailed,    // failed; the flash could not be shown to hold either image: it needs a hand now
    OutcomeNoUpdate,  // no update was asked for: a CMOS reset alone
};

inline constexpr EnumEntry<RunOutcome, const char*> OutcomeWords[] = {
    {OutcomeUpdated, "updated"},   {OutcomeRefused, "refused"}, {OutcomeDeclined, "declined"},
    {OutcomeRestored, "restored"}, {OutcomeFailed, "failed"},   {OutcomeNoUpdate, "none"},
};
static_assert(CoversInOrder(OutcomeWords, OutcomeUpdated, OutcomeNoUpdate), "a word for each outcome, in its order");

// Why a run did not update: set where the run decides, the same for the same fault on every road.
// Every outcome but updated and none has one; those two have none.
enum RunReason : uint8_t {
    ReasonNone,
    // Start-up.
    ReasonUsage,                // a switch Quorin does not know
    ReasonProtectedMode,        // protected or virtual-8086 mode
    ReasonUnsupportedBoard,     // a board this Quorin does not serve
    ReasonPasswordFileMissing,  // /P names a file that cannot be opened
    ReasonPasswordFileRefused,  // the firmware refused the password in it
    ReasonNotEnoughMemory,
    ReasonNoFlashSize,  // the firmware gave no usable flash size
    // The checks before anything is written.
    ReasonOnBattery,
    ReasonPasswordNotGiven,  // the setup password was not typed right, or the box was cancelled
    ReasonFileNotFound,      // the file the firmware names (or MCU.BIN) is missing, or not this BIOS's
    ReasonUpgradePath,       // another version must be installed first
    ReasonFileUnreadable,    // the file is short or cannot be read
    ReasonFileChanged,       // the file changed between its check and its loading
    ReasonFileDamaged,       // the file is not the one the key's checksum list names
    ReasonFlashReadsDiffer,  // no two reads of the current BIOS agreed: nothing to restore from
    ReasonFlashUnreadable,   // the current BIOS could not be read
    ReasonOlderImage,        // the image's rules refuse it as older
    ReasonOutsideFlash,      // the microcode area lies beyond this flash
    // A person's no.
    ReasonAntiTheftDeclined,
    ReasonKeyWarningDeclined,
    ReasonOneWayDeclined,
    ReasonConfirmationDeclined,
    ReasonMenuLeft,  // the full screen left without trying an update
    // Programming.
    ReasonFirmwareRefusedOlder,  // the firmware refused the image as older while it was written
    ReasonMailboxRefused,        // the firmware did not accept the buffered image
    ReasonBufferingFailed,       // the firmware's buffers never took the image whole
    ReasonWriteFailed,           // a bank the firmware would not write
    ReasonVerifyFailed,          // the flash read back other than written
};

inline constexpr EnumEntry<RunReason, const char*> ReasonWords[] = {
    {ReasonNone, UnknownField},
    {ReasonUsage, "usage"},
    {ReasonProtectedMode, "protected-mode"},
    {ReasonUnsupportedBoard, "unsupported-board"},
    {ReasonPasswordFileMissing, "password-file-missing"},
    {ReasonPasswordFileRefused, "password-file-refused"},
    {ReasonNotEnoughMemory, "not-enough-memory"},
    {ReasonNoFlashSize, "no-flash-size"},
    {ReasonOnBattery, "on-battery"},
    {ReasonPasswordNotGiven, "password-not-given"},
    {ReasonFileNotFound, "file-not-found"},
    {ReasonUpgradePath, "upgrade-path"},
    {ReasonFileUnreadable, "file-unreadable"},
    {ReasonFileChanged, "file-changed"},
    {ReasonFileDamaged, "file-damaged"},
    {ReasonFlashReadsDiffer, "flash-reads-differ"},
    {ReasonFlashUnreadable, "flash-unreadable"},
    {ReasonOlderImage, "older-image"},
    {ReasonOutsideFlash, "outside-flash"},
    {ReasonAntiTheftDeclined, "anti-theft-declined"},
    {ReasonKeyWarningDeclined, "key-warning-declined"},
    {ReasonOneWayDeclined, "one-way-declined"},
    {ReasonConfirmationDeclined, "confirmation-declined"},
    {ReasonMenuLeft, "menu-left"},
    {ReasonFirmwareRefusedOlder, "firmware-refused-older"},
    {ReasonMailboxRefused, "mailbox-refused"},
    {ReasonBufferingFailed, "buffering-failed"},
    {ReasonWriteFailed, "write-failed"},
    {ReasonVerifyFailed, "verify-failed"},
};
static_assert(CoversInOrder(ReasonWords, ReasonNone, ReasonVerifyFailed), "a word for each reason, in its order");

enum CmosResult : uint8_t { CmosNotAsked, CmosReset, CmosResetFailed };

inline constexpr EnumEntry<CmosResult, const char*> CmosWords[] = {
    {CmosNotAsked, UnknownField},
    {CmosReset, "reset"},
    {CmosResetFailed, "failed"},
};
static_assert(CoversInOrder(CmosWords, CmosNotAsked, CmosResetFailed), "a word for each CMOS result, in its order");

// The two outcomes that have no reason; every other one has one.
constexpr bool OutcomeHasReason(RunOutcome outcome) { return outcome != OutcomeUpdated && outcome != OutcomeNoUpdate; }
