// The compatibility rules: AC power, version order, upgrade path, and the analysis of a loaded image.
#include "engine/compatibility.h"

#include "base/run_options.h"
#include "engine/compatibility_tables.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/platform_query.h"
#include "platform/firmware.h"
#include "platform/platform.h"

bool KeyMismatch;
bool OneWay;
bool OlderRefused;

namespace {

enum : uint32_t { ErasedWord = 0xFFFFFFFF };

// What the marker, the probe words and the threshold version say of an image.
enum VersionVerdict : uint8_t { VersionSilent, VersionOneWay, VersionOlderRefused, VersionOneWayWithPreStep };

// Hexadecimal digits up to `stop`; false when there are none (or too many to be a version).
bool ReadHex(const char*& p, char stop, uint16_t& value)
{
    value = 0;
    uint8_t digits = 0;
    for (; *p != stop && *p != '\0'; ++p, ++digits) {
        const char c = *p;
        uint8_t digit;
        if (c >= '0' && c <= '9') digit = uint8_t(c - '0');
        else if (c >= 'a' && c <= 'f') digit = uint8_t(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = uint8_t(c - 'A' + 10);
        else return false;
        if (digits == 4) return false;
        value = uint16_t(value << 4 | digit);
    }
    return digits > 0;
}

bool ParseVersion(const char* text, uint16_t& major, uint16_t& minor)
{
    const char* p = text;
    if (!ReadHex(p, '.', major) || *p != '.') return false;
    ++p;
    return ReadHex(p, '\0', minor);
}

// The flash keeps its own custom logo unless /f asks for the file's; the mailbox firmware
// handles the logo area itself. Copied whole, however large the area.
void PreserveLogoArea(uint32_t base)
{
    const FlashRegion& logo = RegionTable[3];
    if (logo.size == 0 || RunOptions.forceLogo || MailboxPresent) return;
    CopyPhysical(base + logo.start, SavedBiosArea + logo.start, logo.size);
}

// The marker at offset 0, else at the alternate offset. False when the image has none.
bool FindOneWayMarker(uint32_t base, uint32_t& offset, uint32_t& marker)
{
    offset = 0;
    marker = ReadPhysDword(base);
    if ((marker & 0xFFFF) != OneWayMarkerTag) {
        offset = MarkerAlternateOffset;
        marker = ReadPhysDword(base + offset);
    }
    return (marker & 0xFFFF) == OneWayMarkerTag;
}

// The marker travels into the saved copy, so a recovery writes it back as well.
void CarryOneWayMarker(uint32_t base)
{
    uint32_t offset, marker;
    if (FindOneWayMarker(base, offset, marker)) WritePhysDword(SavedBiosArea + offset, marker);
}

VersionVerdict ThresholdRule()
{
    if (!BoardListed(ThresholdBoards, ThresholdBoardCount)) return VersionSilent;
    int16_t running = 0, image = 0;
    if (!CompareVersions(ImageIdentity.currentVersion, ThresholdVersion, running) ||
        !CompareVersions(ImageIdentity.newVersion, ThresholdVersion, image))
        return VersionSilent;
    if (running < 0) return image >= 0 ? VersionOneWay : VersionSilent;
    return image < 0 ? VersionOlderRefused : VersionOneWayWithPreStep;
}

// The marker's bit decides first; without it the probe words, and when one is erased, the threshold.
VersionVerdict VersionRules(uint32_t base)
{
    uint32_t offset, marker;
    if (FindOneWayMarker(base, offset, marker) && (marker >> 16) & 1) return VersionOneWay;
    if (!RegionsKnown) return VersionSilent;
    if (ProbeHasErasedWord(base)) return ThresholdRule();
    return BoardListed(OneWayExemptBoards, OneWayExemptCount) ? VersionSilent : VersionOneWay;
}

bool TrailerSaysKeyMismatch(uint32_t base)
{
    const uint8_t image = ReadPhysByte(base + ImageSize - TrailerFromEnd);
    const uint8_t running = ReadPhysByte(SavedBiosArea + ImageSize - TrailerFromEnd);
    return (running & 0x01) && !(image & 0x02);
}

}  // namespace

void ClearCompatibilityFlags()
{
    KeyMismatch = false;
    OneWay = false;
    OlderRefused = false;
    WritePreStep = false;
}

bool CheckAcPower() { return OnAcPower; }

// Minors compare as numbers, so 0x64 comes after 0x63.
bool CompareVersions(const char* a, const char* b, int16_t& order)
{
    uint16_t majorA, minorA, majorB, minorB;
    if (!ParseVersion(a, majorA, minorA) || !ParseVersion(b, majorB, minorB) || majorA != majorB) return false;
    order = minorA < minorB ? -1 : (minorA > minorB ? 1 : 0);
    return true;
}

bool CheckUpgradePath(const char* currentVersion, const char* newVersion, const char*& intermediate)
{
    for (const UpgradePathRow& row : UpgradePathTable) {
        if (row.boardId != BoardId) continue;
        int16_t running = 0, image = 0;
        if (!CompareVersions(currentVersion, row.version, running) || !CompareVersions(newVersion, row.version, image))
            continue;
        if (running < 0 && image > 0) {
            intermediate = row.version;
            return true;
        }
    }
    return false;
}

bool BoardListed(const uint16_t* boards, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        if (boards[i] == BoardId) return true;
    }
    return false;
}

bool ProbeHasErasedWord(uint32_t base)
{
    const uint32_t probe = base + RegionTable[0].start + ProbeOffset;
    for (uint32_t i = 0; i < ProbeWords; ++i) {
        if (ReadPhysDword(probe + 4 * i) == ErasedWord) return true;
    }
    return false;
}

void PrepareStagedImage(uint32_t base)
{
    if (!ImageIdentity.headerFound) return;
    PreserveLogoArea(base);
    CarryOneWayMarker(base);
    WritePreStep = VersionRules(base) == VersionOneWayWithPreStep;
}

bool AnalyseImage(uint32_t base)
{
    if (!ImageIdentity.headerFound) return true;
    const VersionVerdict verdict = VersionRules(base);
    OneWay = verdict == VersionOneWay || verdict == VersionOneWayWithPreStep;
    OlderRefused = verdict == VersionOlderRefused;
    KeyMismatch = TrailerSaysKeyMismatch(base);
    return !(OneWay || KeyMismatch || OlderRefused);
}
