// Every box of the interactive mode, as a record of the dialog engine.
#pragma once

#include "tui/dialog.h"

extern Dialog ReadErrorBox;
extern Dialog ContentErrorBox;
extern Dialog FileDamagedBox;
// A failed update's endings: the original restored, not restored, or never touched (the mailbox's
// buffering pass failed).
extern Dialog FlashErrorBox;
extern Dialog RecoveryFailedBox;
extern Dialog NothingWrittenBox;
// Refused as older before anything was written, or after: then restored or not.
extern Dialog OlderBiosBox;
extern Dialog OlderRestoredBox;
extern Dialog OlderNotRestoredBox;
// The current BIOS could not be saved: its reads never agreed, or a read failed.
extern Dialog SavedBiosUnreadableBox;
extern Dialog FlashUnreadableBox;
extern Dialog UpgradePathBox;
extern Dialog KeyMismatchBox;
extern Dialog OneWayBox;
extern Dialog AntiTheftBox;
extern Dialog InvalidPasswordBox;
extern Dialog PasswordBox;
extern Dialog AcPowerBox;
extern Dialog ProgressBox;
extern Dialog ConfirmBox;
extern Dialog UpdateCompleteBox;
extern Dialog RestartNoticeBox;
extern Dialog PowerOffBox;
// Leaving while the flash holds neither image: back to DOS, never a power-off. Its second line is the
// advice of the failure that left the flash so.
extern Dialog LeaveNotWholeBox;
extern Dialog HelpBox;

// The lines of ProgressBox the update sets: the pass, and the reading or percentage line.
enum : uint8_t { ProgressPassLine = 0, ProgressDetailLine = 1 };
// The lines of ConfirmBox that hold the two versions.
enum : uint8_t { ConfirmCurrentLine = 1, ConfirmNewLine = 2 };
enum : uint8_t { LeaveNotWholeAdviceLine = 1 };

// 1 on AC power (the platform query asked again); else AcPowerBox and 0.
uint8_t ConfirmAcPower();
// The step routine of ConfirmBox: the two versions in their fields after each full redraw.
uint16_t ShowVersionFields(uint16_t step);
