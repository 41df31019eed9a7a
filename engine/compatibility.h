// Whether an image suits this machine: upgrade path, one-way images, signing key, older versions.
#pragma once

#include <stdint.h>

// Describe the image loaded last; cleared when loading begins.
extern bool KeyMismatch;
extern bool OneWay;
extern bool OlderRefused;

void ClearCompatibilityFlags();
// False when the machine runs on battery.
bool CheckAcPower();
// Versions "major.minor" in hexadecimal. False when they cannot be compared (unreadable, or the
// majors differ); otherwise `order` is negative, zero or positive as a comes before, with or after b.
bool CompareVersions(const char* a, const char* b, int16_t& order);
// True when this board must first install an intermediate version; `intermediate` then names it.
bool CheckUpgradePath(const char* currentVersion, const char* newVersion, const char*& intermediate);
// Where the rules look in an image; `ImageSize - TrailerFromEnd` is the key trailer byte.
enum : uint32_t { MarkerAlternateOffset = 0x8000, ProbeOffset = 0x8000, ProbeWords = 4, TrailerFromEnd = 11 };
enum : uint16_t { OneWayMarkerTag = 0x5A5A };

bool BoardListed(const uint16_t* boards, uint8_t count);
// Whether one of the probe words in region 1 of the image at `base` is erased.
bool ProbeHasErasedWord(uint32_t base);
// What the staged image at `base` needs before it is judged or written: the flash's own logo area,
// the one-way marker carried into SavedBiosArea (so a recovery writes it back), and WritePreStep.
// Nothing without a running header.
void PrepareStagedImage(uint32_t base);
// Judges the prepared image at `base` and sets OneWay, OlderRefused and KeyMismatch; changes
// nothing else. False when one of them is set.
bool AnalyseImage(uint32_t base);
