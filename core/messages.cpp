// The message catalogue: 91 fixed texts; 27, 41 and 42 live in writable storage.
#include "core/messages.h"

namespace {

// Sized by its initialiser, so the array ends right after the percent sign and its terminator. A
// new figure has to be written over the padding and the 0, never appended.
char ProgressPercentText[] = "           0%";
// The x.xx slot starts at offset 13 and is four characters wide, which fits a version that
// NormaliseVersion has shortened, such as F.20. A five-character version would run over the blank
// after it.
char IncompatibleVersionText[] = "BIOS version x.xx is incompatible with this update";
// Here the slot starts at offset 30. UpgradePathTable spells its versions with five characters, as
// in 0F.12, one more than the slot holds.
char UpdateFirstText[] = "Please update to BIOS version x.xx first";

// The position is the message number, counted from 0, so inserting or removing an entry renumbers
// all that follow. Entries with %s or %d are format strings and need matching arguments. Some
// sentences run over neighbouring entries, such as 29 and 30. The three named arrays are entered
// by address, so text changed in them shows up here too.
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
};

}  // namespace

// No range check: number must be below MessageCount. The result points at the stored text itself,
// so for 27, 41 and 42 it shows whatever was last written there.
const char* MessageText(uint16_t number) { return MessageCatalogue[number]; }

// Hands out the same storage MessageText reads, without its size; a caller must stay within the
// initial text's length.
char* WritableMessageText(uint16_t number)
{
    // These numbers must match the arrays' positions in MessageCatalogue; nothing ties the two
    // together at build time.
    switch (number) {
    case 27: return ProgressPercentText;
    case 41: return IncompatibleVersionText;
    case 42: return UpdateFirstText;
    // The other entries are string literals, which must not be written to, so they yield null.
    default: return nullptr;
    }
}
