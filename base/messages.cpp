// The message catalogue: one fixed text for each number; 27, 41 and 42 live in writable storage.
#include "base/messages.h"

#include "base/enum_table.h"

// Message texts are found by number in an array of pointers built at compile time from the number
// and text pairs in Entries. Most of the texts are literals, but three pointers lead to writable
// arrays, so a change made there shows the next time MessageText is asked for that number.
// FillVersionSlot rewrites the version inside two of these arrays and uses VersionSlots to
// remember where it sits and how long it is now.
const char UtilityVersion[] = "5.19";

namespace {

enum : uint8_t { VersionRoom = 8 };  // a filled-in version may be longer than its placeholder

// The array is sized by its initialiser, so whoever changes it in place has no spare room beyond
// these characters.
char ProgressPercentText[] = "           0%";
// The text takes 51 bytes with its terminator, so the array has 59. The four placeholder
// characters and the extra eight together allow a version of 12 characters.
char IncompatibleVersionText[51 + VersionRoom] = "BIOS version x.xx is incompatible with this update";
char UpdateFirstText[41 + VersionRoom] = "Please update to BIOS version x.xx first";

// A message with a version slot, first the placeholder "x.xx", later the version filled in.
struct VersionSlot {
    uint16_t number;
    char* text;
    // Size of the whole array, terminator included: 59 for message 41 and 49 for message 42.
    uint16_t capacity;
    // Set once the placeholder is found. The first fill overwrites "x.xx", so a later search could
    // not find it again.
    bool located;
    // Offset of the version in the text, 13 in message 41 and 30 in message 42. It stays the same
    // across fills, because only the text behind the version moves.
    uint16_t start;
    // Length of the version shown now, 4 for the placeholder; each fill updates it.
    uint16_t length;
};

VersionSlot VersionSlots[] = {
    {MsgIncompatibleVersion, IncompatibleVersionText, sizeof IncompatibleVersionText, false, 0, 0},
    {MsgUpdateFirst, UpdateFirstText, sizeof UpdateFirstText, false, 0, 0},
};

uint16_t TextLength(const char* text)
{
    uint16_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Tries each offset in turn and records the first full match. Both texts in VersionSlots contain
// the placeholder, so the search succeeds as long as it runs before the first fill.
void LocatePlaceholder(VersionSlot& slot)
{
    static const char Placeholder[] = "x.xx";
    for (uint16_t i = 0; slot.text[i] != '\0'; ++i) {
        // The text's terminator matches no placeholder character, so the comparison stops there
        // and does not read past the end.
        uint16_t j = 0;
        while (Placeholder[j] != '\0' && slot.text[i + j] == Placeholder[j]) ++j;
        if (Placeholder[j] == '\0') {
            slot.located = true;
            slot.start = i;
            slot.length = j;
            return;
        }
    }
}

// The number is there for the order check below; TextsOf copies only the text pointer.
struct CatalogueEntry {
    MessageId number;
    const char* text;
};

// Each text beside its number; only the texts reach the program.
constexpr CatalogueEntry Entries[] = {
    {MsgNone, ""},
    {MsgTitle, "eQuorin BIOS Update Utility"},
    {MsgHelpKey, "F1=Help"},
    {MsgUtilityVersion, "Quorin %s\n"},
    {MsgUsage, "usage: Quorin [/U] [/X] [/C | /!] [/P xx.bin]"},
    {MsgUsageUpdate, "where: /U        = Update System BIOS with new version"},
    {MsgUsageCmosReset, "       /X        = reset CMOS/ECMOS to factory defaults"},
    {MsgUsagePowerCycle, "       /C        = do not allow exit to DOS (power cycle)"},
    {MsgUsagePowerOff, "       /!        = do not allow exit to DOS (power off)"},
    {MsgUsagePasswordFile, "       /P xx.bin = admin password is read from encrypted file xx.bin"},
    {MsgUsageForceLogo, "       /f        = forces update of custom logo area from input file"},
    {MsgUpdateFailed, "Error: failed to update BIOS"},
    {MsgRecoveryFailed, "Error: failed to recover original BIOS"},
    {MsgMicrocodeRecoveryFailed, "Error: failed to recover original Microcode"},
    {MsgPasswordFileMissing, "Error: cannot open password file"},
    {MsgPasswordFileInvalid, "Error: invalid password in file"},
    {MsgInvalidCommand, "Invalid command"},
    {MsgCmosResetFailed, "Error resetting CMOS/ECMOS"},
    {MsgEnterSetupPasswordPrompt, "Enter setup password: "},
    {MsgUpdatingBank, "\rUpdating bank %d"},
    {MsgUpdatedFrom, "\rBIOS image was updated from %s (%s)\n"},
    {MsgRecoveringBank, "\rRecovering original bank %d"},
    {MsgSystemBiosMenu, "System BIOS"},
    {MsgUpdateItem, "Update"},
    {MsgUpdateItemHint, "Update system BIOS"},
    {MsgUpdatingSystemBios, "Updating system BIOS..."},
    {MsgBufferingSystemBios, "Buffering system BIOS..."},
    {MsgProgressPercent, ProgressPercentText},
    {MsgError, "Error"},
    {MsgCannotWrite, "Cannot write to disk. Please make sure"},
    {MsgCannotWriteHint, "disk is not full or write-protected"},
    {MsgCannotRead, "Cannot read from disk"},
    {MsgCannotReadHint, "Please make sure you are using the correct disk"},
    {MsgFlashWriteFailure, "Failure writing to flash device"},
    {MsgTryAgain, "Please try updating the BIOS again"},
    {MsgAcPowerNeeded, "The computer must be running on AC"},
    {MsgAcPowerNeededEnd, "power to perform this operation"},
    {MsgOlderImage, "This is an older version of BIOS which is not"},
    {MsgOlderImageEnd, "compatible with your system configuration"},
    {MsgFileContentError, "Error in file content read from disk."},
    {MsgFileContentErrorHint, "Please try recreating file or disk."},
    {MsgIncompatibleVersion, IncompatibleVersionText},
    {MsgUpdateFirst, UpdateFirstText},
    {MsgEnterSetupPasswordTitle, "Enter Setup Password"},
    {MsgSetupPasswordLabel, "Setup Password"},
    {MsgInvalidPassword, "Invalid password"},
    {MsgWarning, "Warning"},
    {MsgConfirmation, "Confirmation"},
    {MsgReplaceBios, "Replace the current BIOS ?"},
    {MsgCurrentVersion, "Current BIOS version:"},
    {MsgNewVersion, "    New BIOS version:"},
    {MsgUpdateComplete, "Update complete"},
    {MsgNewBiosUsed, "The new BIOS will be used the"},
    {MsgNextPowerUp, "next time the machine is powered up"},
    {MsgNewMicrocodeUsed, "\rThe new Microcode will be used the"},
    {MsgExitItem, "Exit"},
    {MsgExitItemHint, "Exit BIOS update utility"},
    {MsgPowerOffTitle, "Power Off Confirmation"},
    {MsgPowerOffQuestion, "Are you sure you want to power off the machine?"},
    {MsgPress, "Press"},
    {MsgPleasePowerOff, "Please power off the machine"},
    {MsgPressAnyKey, "Press any key to continue"},
    {MsgContinueOrCancel, "F10=Continue, ESC=Cancel"},
    {MsgAcceptOrCancel, "F10=Accept, ESC=Cancel"},
    {MsgPleaseWait, "Please wait"},
    {MsgHelpTitle, "Help"},
    {MsgHelpArrows, "Use the arrow keys to highlight a"},
    {MsgHelpEnter, "menu item, then press the ENTER key."},
    {MsgHelpUpdate, "Update  = program the BIOS with a new version"},
    {MsgSetupPasswordTitle, "Setup password"},
    {MsgEnterSetupPassword, "Enter the setup password"},
    {MsgNewerMachinesOnly, "This version of Quorin is designed for newer machines"},
    {MsgProtectedMode, "Quorin is not designed to run in protected mode"},
    {MsgNotEnoughMemory, "Not enough memory"},
    {MsgReadingFile, "Reading file..."},
    {MsgReadingMicrocode, "Reading New MicroCode..."},
    {MsgWritingFile, "Writing file..."},
    {MsgKeyMismatch1, "The key used for signature verification does not match what"},
    {MsgKeyMismatch2, "is currently on your system.  This may lead to certain parts"},
    {MsgKeyMismatch3, "of the BIOS not being updated and possibly failure to boot."},
    {MsgKeyMismatch4, "It is VERY STRONGLY RECOMMENDED that you"},
    {MsgKeyMismatch5, "do not proceed with the BIOS update."},
    {MsgBlankScreen1, "Upon restarting, the screen may be blank for a"},
    {MsgBlankScreen2, "few minutes and various LED lights may flash."},
    {MsgBlankScreen3, "Please do not attempt to interrupt or power down"},
    {MsgBlankScreen4, "during this time."},
    {MsgAntiTheft1, "If your system is enrolled with Intel Anti-Theft (AT), "},
    {MsgAntiTheft2, "please press ESC to exit, and use Norvel to update the BIOS"},
    {MsgOneWay1, "WARNING: After installing this BIOS version onto the system,"},
    {MsgOneWay2, "prior BIOS versions cannot be installed onto the system."},
    {MsgBufferingBank, "\rBuffering bank %d"},
    {MsgOriginalRestored, "Original BIOS restored"},
    {MsgMicrocodeRestored, "Original Microcode restored"},
    {MsgSavedBiosUnreadable, "Error: the current BIOS reads differently each time"},
    {MsgRestoringOriginal, "Restoring the original BIOS..."},
    {MsgOriginalNotRestored, "The original BIOS could not be restored"},
    {MsgDoNotPowerOff, "Do not power off: run the update again"},
    {MsgNothingWritten, "Nothing was written to the flash device"},
    {MsgCurrentBiosUnreadable, "Error: cannot read the current BIOS"},
    {MsgFileDamaged, "The file on the disk is damaged."},
    {MsgFileDamagedHint, "Copy it to the disk again."},
    {MsgRunRecordNotWritten, "Cannot write the run record."},
    {MsgBufferingFailure, "Failure buffering system BIOS"},
    {MsgUpdateWithNewerBios, "Do not power off: run the update with a newer BIOS"},
    {MsgLeavesMachineOn, "F10 returns to DOS and leaves the machine on"},
};

constexpr uint16_t EntryCount = sizeof Entries / sizeof Entries[0];
// A message added to the enum without a text here, or two entries swapped, stops the build.
// MessageText depends on this, as it uses the number directly as an index.
static_assert(CoversInOrder(Entries, &CatalogueEntry::number, MsgNone, MessageId(MessageCount - 1)),
              "entry n holds message n, so every number appears once");

// The array is wrapped in a struct because a function cannot return a bare array.
struct TextTable {
    const char* texts[MessageCount];
};

constexpr TextTable TextsOf()
{
    // Before C++20 a constexpr function may not leave a local uninitialised, hence the empty
    // braces.
    TextTable table = {};
    for (uint16_t i = 0; i < EntryCount; ++i) table.texts[i] = Entries[i].text;
    return table;
}

constexpr TextTable MessageCatalogue = TextsOf();

}  // namespace

const char* MessageText(uint16_t number) { return MessageCatalogue.texts[number]; }

// Replaces the version shown now by moving the text behind it and then copying the new one in.
// Filling "1.234" into message 42 moves " first" and its terminator, 7 bytes, from offset 34 to
// 35. Numbers without a slot change nothing. The version must be a terminated string outside the
// slot's own text, which is moved before the version is copied.
void FillVersionSlot(uint16_t number, const char* version)
{
    for (VersionSlot& slot : VersionSlots) {
        if (slot.number != number) continue;
        if (!slot.located) LocatePlaceholder(slot);
        // Measured on each call, since an earlier fill may have changed the text's length.
        const uint16_t total = TextLength(slot.text);
        uint16_t versionLength = TextLength(version);
        // A version that would leave no byte for the terminator is cut. In message 41 the fixed
        // part is 50 - 4 = 46 characters, so 13 or more become 59 - 1 - 46 = 12.
        if (total - slot.length + versionLength >= slot.capacity)
            versionLength = uint16_t(slot.capacity - 1 - (total - slot.length));
        const uint16_t tail = uint16_t(slot.start + slot.length);
        const uint16_t newTail = uint16_t(slot.start + versionLength);
        const uint16_t tailBytes = uint16_t(total - tail + 1);  // with the terminator
        // Old and new places of the tail can overlap. Moving right, it is copied from its end, or
        // the first writes would destroy bytes still to be copied.
        if (newTail > tail) {
            // Counting from tailBytes down to 1 lets the unsigned index stop at zero without
            // wrapping.
            for (uint16_t i = tailBytes; i > 0; --i) slot.text[newTail + i - 1] = slot.text[tail + i - 1];
        } else {
            // Moving left, or not at all, the copy runs forwards for the same reason.
            for (uint16_t i = 0; i < tailBytes; ++i) slot.text[newTail + i] = slot.text[tail + i];
        }
        // This comes after the move because a longer version would overwrite the start of the
        // tail. No terminator is copied, since the text goes on behind the version.
        for (uint16_t i = 0; i < versionLength; ++i) slot.text[slot.start + i] = version[i];
        // The next fill must replace exactly these characters: after "1.234" it takes out five,
        // not the placeholder's four.
        slot.length = versionLength;
    }
}

// Returns the same arrays the catalogue points to, and null for every other number. VersionSlots
// does not notice writes made through this pointer, so they must leave the version in messages 41
// and 42 at its recorded place and length.
char* WritableMessageText(uint16_t number)
{
    switch (number) {
    case MsgProgressPercent: return ProgressPercentText;
    case MsgIncompatibleVersion: return IncompatibleVersionText;
    case MsgUpdateFirst: return UpdateFirstText;
    default: return nullptr;
    }
}
