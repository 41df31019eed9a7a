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
// Sets the flags for the image at `base` (preserving the logo area first). False when a flag
// that stops or questions the update is set.
bool AnalyseImage(uint32_t base);
