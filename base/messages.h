// The message catalogue: every text Quorin shows, by number.
#pragma once

#include <stdint.h>

// Message numbers, so code and records name the text they mean.
enum MessageId : uint16_t {
    MsgNone = 0,
    MsgTitle = 1,
    MsgHelpKey = 2,
    MsgUtilityVersion = 3,
    MsgUsage = 4,
    MsgUsageUpdate = 5,
    MsgUsageCmosReset = 6,
    MsgUsagePowerCycle = 7,
    MsgUsagePowerOff = 8,
    MsgUsagePasswordFile = 9,
    MsgUsageForceLogo = 10,
    MsgUpdateFailed = 11,
    MsgRecoveryFailed = 12,
    MsgMicrocodeRecoveryFailed = 13,
    MsgPasswordFileMissing = 14,
    MsgPasswordFileInvalid = 15,
    MsgInvalidCommand = 16,
    MsgCmosResetFailed = 17,
    MsgEnterSetupPasswordPrompt = 18,
    MsgUpdatingBank = 19,
    MsgUpdatedFrom = 20,
    MsgRecoveringBank = 21,
    MsgSystemBiosMenu = 22,
    MsgUpdateItem = 23,
    MsgUpdateItemHint = 24,
    MsgUpdatingSystemBios = 25,
    MsgBufferingSystemBios = 26,
    MsgProgressPercent = 27,
    MsgError = 28,
    MsgCannotWrite = 29,
    MsgCannotWriteHint = 30,
    MsgCannotRead = 31,
    MsgCannotReadHint = 32,
    MsgFlashWriteFailure = 33,
    MsgTryAgain = 34,
    MsgAcPowerNeeded = 35,
    MsgAcPowerNeededEnd = 36,
    MsgOlderImage = 37,
    MsgOlderImageEnd = 38,
    MsgFileContentError = 39,
    MsgFileContentErrorHint = 40,
    MsgIncompatibleVersion = 41,
    MsgUpdateFirst = 42,
    MsgEnterSetupPasswordTitle = 43,
    MsgSetupPasswordLabel = 44,
    MsgInvalidPassword = 45,
    MsgWarning = 46,
    MsgConfirmation = 47,
    MsgReplaceBios = 48,
    MsgCurrentVersion = 49,
    MsgNewVersion = 50,
    MsgUpdateComplete = 51,
    MsgNewBiosUsed = 52,
    MsgNextPowerUp = 53,
    MsgNewMicrocodeUsed = 54,
    MsgExitItem = 55,
    MsgExitItemHint = 56,
    MsgPowerOffTitle = 57,
    MsgPowerOffQuestion = 58,
    MsgPress = 59,
    MsgPleasePowerOff = 60,
    MsgPressAnyKey = 61,
    MsgContinueOrCancel = 62,
    MsgAcceptOrCancel = 63,
    MsgPleaseWait = 64,
    MsgHelpTitle = 65,
    MsgHelpArrows = 66,
    MsgHelpEnter = 67,
    MsgHelpUpdate = 68,
    MsgSetupPasswordTitle = 69,
    MsgEnterSetupPassword = 70,
    MsgNewerMachinesOnly = 71,
    MsgProtectedMode = 72,
    MsgNotEnoughMemory = 73,
    MsgReadingFile = 74,
    MsgReadingMicrocode = 75,
    MsgWritingFile = 76,
    MsgKeyMismatch1 = 77,
    MsgKeyMismatch2 = 78,
    MsgKeyMismatch3 = 79,
    MsgKeyMismatch4 = 80,
    MsgKeyMismatch5 = 81,
    MsgBlankScreen1 = 82,
    MsgBlankScreen2 = 83,
    MsgBlankScreen3 = 84,
    MsgBlankScreen4 = 85,
    MsgAntiTheft1 = 86,
    MsgAntiTheft2 = 87,
    MsgOneWay1 = 88,
    MsgOneWay2 = 89,
    MsgBufferingBank = 90,
    // Beyond the original catalogue: what a recovery or a saving read ended with.
    MsgOriginalRestored = 91,
    MsgMicrocodeRestored = 92,
    MsgSavedBiosUnreadable = 93,
    // The full screen's word on where a failed update left the flash, and a flash that cannot be read.
    MsgRestoringOriginal = 94,
    MsgOriginalNotRestored = 95,
    MsgDoNotPowerOff = 96,
    MsgNothingWritten = 97,
    MsgCurrentBiosUnreadable = 98,
    // A file that does not match its line in the key's checksum list.
    MsgFileDamaged = 99,
    MsgFileDamagedHint = 100,
    // The run record named by QUORINLOG could not be written.
    MsgRunRecordNotWritten = 101,
    // The mailbox never took the image: nothing reached the flash.
    MsgBufferingFailure = 102,
    // The flash holds neither image after the firmware refused this one as older: only a newer one helps.
    MsgUpdateWithNewerBios = 103,
    // Leaving the full screen while the flash holds neither image.
    MsgLeavesMachineOn = 104,
    // One more than the highest number: a new message goes above this line.
    MessageCount
};

// The utility's version, shown by the usage text and on the title line.
extern const char UtilityVersion[];

// Callers pass only numbers below MessageCount; the accessor does not check the range.
const char* MessageText(uint16_t number);
// Writable storage behind messages 27, 41 and 42, which their owners change in place.
char* WritableMessageText(uint16_t number);
// Puts `version` where message 41 or 42 shows its version ("x.xx" until the first fill).
void FillVersionSlot(uint16_t number, const char* version);
