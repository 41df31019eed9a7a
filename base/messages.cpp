// The message catalogue: 94 fixed texts; 27, 41 and 42 live in writable storage.
#include "base/messages.h"

const char UtilityVersion[] = "5.19";

namespace {

enum : uint8_t { VersionRoom = 8 };  // a filled-in version may be longer than its placeholder

char ProgressPercentText[] = "           0%";
char IncompatibleVersionText[51 + VersionRoom] = "BIOS version x.xx is incompatible with this update";
char UpdateFirstText[41 + VersionRoom] = "Please update to BIOS version x.xx first";

// A message with a version slot, first the placeholder "x.xx", later the version filled in.
struct VersionSlot {
    uint16_t number;
    char* text;
    uint16_t capacity;
    bool located;
    uint16_t start;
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

void LocatePlaceholder(VersionSlot& slot)
{
    static const char Placeholder[] = "x.xx";
    for (uint16_t i = 0; slot.text[i] != '\0'; ++i) {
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

const char* const MessageCatalogue[MessageCount] = {
    "",
    "eQuorin BIOS Update Utility",
    "F1=Help",
    "Quorin %s\n",
    "usage: Quorin [/U] [/X] [/C | /!] [/P xx.bin]",
    "where: /U        = Update System BIOS with new version",
    "       /X        = reset CMOS/ECMOS to factory defaults",
    "       /C        = do not allow exit to DOS (power cycle)",
    "       /!        = do not allow exit to DOS (power off)",
    "       /P xx.bin = admin password is read from encrypted file xx.bin",
    "       /f        = forces update of custom logo area from input file",
    "Error: failed to update BIOS",
    "Error: failed to recover original BIOS",
    "Error: failed to recover original Microcode",
    "Error: cannot open password file",
    "Error: invalid password in file",
    "Invalid command",
    "Error resetting CMOS/ECMOS",
    "Enter setup password: ",
    "\rUpdating bank %d",
    "\rBIOS image was updated from %s (%s)\n",
    "\rRecovering original bank %d",
    "System BIOS",
    "Update",
    "Update system BIOS",
    "Updating system BIOS...",
    "Buffering system BIOS...",
    ProgressPercentText,
    "Error",
    "Cannot write to disk. Please make sure",
    "disk is not full or write-protected",
    "Cannot read from disk",
    "Please make sure you are using the correct disk",
    "Failure writing to flash device",
    "Please try updating the BIOS again",
    "The computer must be running on AC",
    "power to perform this operation",
    "This is an older version of BIOS which is not",
    "compatible with your system configuration",
    "Error in file content read from disk.",
    "Please try recreating file or disk.",
    IncompatibleVersionText,
    UpdateFirstText,
    "Enter Setup Password",
    "Setup Password",
    "Invalid password",
    "Warning",
    "Confirmation",
    "Replace the current BIOS ?",
    "Current BIOS version:",
    "    New BIOS version:",
    "Update complete",
    "The new BIOS will be used the",
    "next time the machine is powered up",
    "\rThe new Microcode will be used the",
    "Exit",
    "Exit BIOS update utility",
    "Power Off Confirmation",
    "Are you sure you want to power off the machine?",
    "Press",
    "Please power off the machine",
    "Press any key to continue",
    "F10=Continue, ESC=Cancel",
    "F10=Accept, ESC=Cancel",
    "Please wait",
    "Help",
    "Use the arrow keys to highlight a",
    "menu item, then press the ENTER key.",
    "Update  = program the BIOS with a new version",
    "Setup password",
    "Enter the setup password",
    "This version of Quorin is designed for newer machines",
    "Quorin is not designed to run in protected mode",
    "Not enough memory",
    "Reading file...",
    "Reading New MicroCode...",
    "Writing file...",
    "The key used for signature verification does not match what",
    "is currently on your system.  This may lead to certain parts",
    "of the BIOS not being updated and possibly failure to boot.",
    "It is VERY STRONGLY RECOMMENDED that you",
    "do not proceed with the BIOS update.",
    "Upon restarting, the screen may be blank for a",
    "few minutes and various LED lights may flash.",
    "Please do not attempt to interrupt or power down",
    "during this time.",
    "If your system is enrolled with Intel Anti-Theft (AT), ",
    "please press ESC to exit, and use Norvel to update the BIOS",
    "WARNING: After installing this BIOS version onto the system,",
    "prior BIOS versions cannot be installed onto the system.",
    "\rBuffering bank %d",
    "Original BIOS restored",
    "Original Microcode restored",
    "Error: the current BIOS reads differently each time",
};

}  // namespace

const char* MessageText(uint16_t number) { return MessageCatalogue[number]; }

void FillVersionSlot(uint16_t number, const char* version)
{
    for (VersionSlot& slot : VersionSlots) {
        if (slot.number != number) continue;
        if (!slot.located) LocatePlaceholder(slot);
        const uint16_t total = TextLength(slot.text);
        uint16_t versionLength = TextLength(version);
        if (total - slot.length + versionLength >= slot.capacity)
            versionLength = uint16_t(slot.capacity - 1 - (total - slot.length));
        const uint16_t tail = uint16_t(slot.start + slot.length);
        const uint16_t newTail = uint16_t(slot.start + versionLength);
        const uint16_t tailBytes = uint16_t(total - tail + 1);  // with the terminator
        if (newTail > tail) {
            for (uint16_t i = tailBytes; i > 0; --i) slot.text[newTail + i - 1] = slot.text[tail + i - 1];
        } else {
            for (uint16_t i = 0; i < tailBytes; ++i) slot.text[newTail + i] = slot.text[tail + i];
        }
        for (uint16_t i = 0; i < versionLength; ++i) slot.text[slot.start + i] = version[i];
        slot.length = versionLength;
    }
}

char* WritableMessageText(uint16_t number)
{
    switch (number) {
    case MsgProgressPercent: return ProgressPercentText;
    case MsgIncompatibleVersion: return IncompatibleVersionText;
    case MsgUpdateFirst: return UpdateFirstText;
    default: return nullptr;
    }
}
