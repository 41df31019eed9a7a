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

enum : uint16_t { OneWayMarker = 0x5A5A };
enum : uint32_t { MarkerAlternateOffset = 0x8000, ProbeOffset = 0x8000, ErasedWord = 0xFFFFFFFF, TrailerFromEnd = 11 };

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

bool BoardIn(const uint16_t* boards, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        if (boards[i] == BoardId) return true;
    }
    return false;
}

// The flash keeps its own custom logo unless /f asks for the file's; the mailbox firmware
// handles the logo area itself. Copied whole, however large the area.
void PreserveLogoArea(uint32_t base)
{
    const FlashRegion& logo = RegionTable[3];
    if (logo.size == 0 || RunOptions.forceLogo || MailboxPresent) return;
    CopyPhysical(base + logo.start, SavedBiosArea + logo.start, logo.size);
}

// The marker travels into the saved copy, so a recovery writes it back as well.
void ApplyOneWayMarker(uint32_t base)
{
    uint32_t offset = 0;
    uint32_t marker = ReadPhysDword(base);
    if ((marker & 0xFFFF) != OneWayMarker) {
        offset = MarkerAlternateOffset;
        marker = ReadPhysDword(base + offset);
    }
    if ((marker & 0xFFFF) != OneWayMarker) return;
    WritePhysDword(SavedBiosArea + offset, marker);
    if ((marker >> 16) & 1) OneWay = true;
}

bool ProbeHasErasedWord(uint32_t base)
{
    const uint32_t probe = base + RegionTable[0].start + ProbeOffset;
    for (uint32_t i = 0; i < 4; ++i) {
        if (ReadPhysDword(probe + 4 * i) == ErasedWord) return true;
    }
    return false;
}

void ApplyThresholdRule()
{
    if (!BoardIn(ThresholdBoards, ThresholdBoardCount)) return;
    int16_t running = 0, image = 0;
    if (!CompareVersions(ImageIdentity.currentVersion, ThresholdVersion, running) ||
        !CompareVersions(ImageIdentity.newVersion, ThresholdVersion, image))
        return;
    if (running < 0) {
        if (image >= 0) OneWay = true;
    } else if (image < 0) {
        OlderRefused = true;
    } else {
        OneWay = true;
        WritePreStep = true;
    }
}

void ApplyTrailerRule(uint32_t base)
{
    const uint8_t image = ReadPhysByte(base + ImageSize - TrailerFromEnd);
    const uint8_t running = ReadPhysByte(SavedBiosArea + ImageSize - TrailerFromEnd);
    if ((running & 0x01) && !(image & 0x02)) KeyMismatch = true;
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

bool AnalyseImage(uint32_t base)
{
    if (!ImageIdentity.headerFound) return true;
    PreserveLogoArea(base);
    ApplyOneWayMarker(base);
    if (!OneWay && RegionsKnown) {
        if (!ProbeHasErasedWord(base)) {
            if (!BoardIn(OneWayExemptBoards, OneWayExemptCount)) OneWay = true;
        } else {
            ApplyThresholdRule();
        }
    }
    ApplyTrailerRule(base);
    return !(OneWay || KeyMismatch || OlderRefused);
}
