// The BIOS image file: named after the running BIOS, checked against its identity header, loaded.
#pragma once

#include <stdint.h>

enum : uint8_t {
    SigHeaderSize = 32,
    SigVersionOffset = 4,
    SigFamilyOffset = 9,
    FamilyNameLength = 5,
    VersionTextSize = 6,  // up to five characters and the terminator
    ImageFileNameSize = 10,
};

struct ImageIdentityRecord {
    char fileName[ImageFileNameSize];
    bool headerFound;
    uint32_t headerOffset;
    uint8_t runningHeader[SigHeaderSize];
    char currentVersion[VersionTextSize];
    char newVersion[VersionTextSize];
};

extern ImageIdentityRecord ImageIdentity;

// What LoadImage came to. Only LoadReady and LoadNeedsConsent leave an image that may be written.
enum LoadOutcome : uint8_t {
    LoadReady,                // nothing questions the image
    LoadNeedsConsent,         // KeyMismatch or OneWay: the user is warned first
    LoadRefusedAsOlder,       // OlderRefused: never installed on this machine
    LoadSavedBiosUnreadable,  // no two reads of the current flash agreed: nothing may be written
    LoadFlashUnreadable,      // a read of the current flash failed
    LoadFileUnreadable,       // the file could not be opened or read whole
    LoadFileChanged,          // the image read lacks the header the check accepted: another file now
    LoadFileDamaged,          // the image read differs from its line in the key's checksum list
};

// Asks the firmware which BIOS runs and names the image file after it, with `extension` (".BIN").
bool LocateImage(const char* extension);
// Opens the image file and, when the running BIOS has a header, checks the file's family.
bool CheckImageFile();
// Saves the current flash into SavedBiosArea, stages the file in NewImageArea, prepares the staged
// image for writing (PrepareStagedImage), then judges it (AnalyseImage).
LoadOutcome LoadImage();
