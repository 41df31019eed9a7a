// The BIOS image file: its name from the firmware's identity answer, its header check, its loading.
#include "engine/image_file.h"

#include "base/open_files.h"
#include "base/run_trace.h"
#include "engine/checksum_list.h"
#include "engine/compatibility.h"
#include "engine/file_staging.h"
#include "engine/flash_transfer.h"
#include "platform/firmware.h"
#include "platform/platform.h"

ImageIdentityRecord ImageIdentity = {"68xxx.BIN", false, 0, {}, "", ""};

namespace {

enum : uint8_t { HeaderReadLength = 31, HeaderFieldsLength = 14, SavingReads = 4 };

const char SigTag[4] = {'$', 'S', 'I', 'G'};

// Base name of at most five characters, then the extension.
void SetFileName(const char* base, uint8_t length, const char* extension)
{
    uint8_t i = 0;
    for (; i < length; ++i) ImageIdentity.fileName[i] = base[i];
    for (uint8_t j = 0; extension[j] != '\0' && i + 1 < ImageFileNameSize; ++j)
        ImageIdentity.fileName[i++] = extension[j];
    ImageIdentity.fileName[i] = '\0';
}

// "0F.20" is stored as "F.20"; a version that does not start with '0' keeps all five characters.
void NormaliseVersion(const uint8_t* header, char* version)
{
    const uint8_t* text = header + SigVersionOffset;
    const uint8_t skip = text[0] == '0' ? 1 : 0;
    uint8_t i = 0;
    for (; i + skip < 5; ++i) version[i] = char(text[i + skip]);
    version[i] = '\0';
}

uint8_t NameLength(const char* name, uint8_t limit)
{
    uint8_t length = 0;
    while (length < limit && name[length] != '\0') ++length;
    return length;
}

bool HasSigTag(const uint8_t* header)
{
    for (uint8_t i = 0; i < sizeof SigTag; ++i) {
        if (header[i] != uint8_t(SigTag[i])) return false;
    }
    return true;
}

bool ReadRunningHeader(uint32_t address)
{
    for (uint8_t i = 0; i < SigHeaderSize; ++i) ImageIdentity.runningHeader[i] = ReadPhysByte(address + i);
    return HasSigTag(ImageIdentity.runningHeader);
}

// The second of two texts, first blank-delimited word. A word longer than a family name cannot
// name the right file, so it is refused instead of being cut.
bool TakeFallbackName(const uint8_t* buffer, const char* extension)
{
    uint8_t i = 0;
    while (i < IdentityAnswerSize && buffer[i] != 0) ++i;
    if (i == IdentityAnswerSize) return false;
    const char* word = reinterpret_cast<const char*>(buffer + i + 1);
    const uint8_t room = uint8_t(IdentityAnswerSize - i - 1);
    uint8_t length = 0;
    while (length < room && word[length] != '\0' && word[length] != ' ') ++length;
    if (length > FamilyNameLength) return false;
    SetFileName(word, length, extension);
    return true;
}

// Same as comparing two texts of at most five characters.
bool SameFamily(const uint8_t* a, const uint8_t* b)
{
    for (uint8_t i = 0; i < FamilyNameLength; ++i) {
        if (a[i] != b[i]) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

// The header as a line of `read` bytes: nothing after a line feed counts.
void CutAtLineFeed(uint8_t* header, int32_t read)
{
    for (int32_t i = 0; i < read; ++i) {
        if (header[i] != '\n') continue;
        for (int32_t j = i + 1; j < read; ++j) header[j] = 0;
        break;
    }
}

// The file's header as a line read of at most 31 bytes.
bool ReadFileHeader(int16_t file, uint8_t* header)
{
    if (!DosSeekFile(file, ImageIdentity.headerOffset)) return false;
    const int32_t read = DosReadFile(file, header, HeaderReadLength);
    if (read < HeaderFieldsLength) return false;
    CutAtLineFeed(header, read);
    return true;
}

// Without the tag the flashed BIOS would name no file, and no later update could find one.
bool HeaderAccepted(const uint8_t* header)
{
    return HasSigTag(header) && SameFamily(header + SigFamilyOffset, ImageIdentity.runningHeader + SigFamilyOffset);
}

// The file may have changed since the check (another disk, a flaky read): what was staged must carry
// the header the check accepted, with the version the user confirmed.
bool StagedHeaderAsChecked()
{
    const uint32_t offset = ImageIdentity.headerOffset;
    const uint32_t room = offset < ImageSize ? ImageSize - offset : 0;
    const uint8_t read = uint8_t(room < HeaderReadLength ? room : uint32_t(HeaderReadLength));
    if (read < HeaderFieldsLength) return false;
    uint8_t header[SigHeaderSize] = {};
    for (uint8_t i = 0; i < read; ++i) header[i] = ReadPhysByte(NewImageArea + offset + i);
    CutAtLineFeed(header, read);
    char version[VersionTextSize];
    NormaliseVersion(header, version);
    for (uint8_t i = 0; i < VersionTextSize; ++i) {
        if (version[i] != ImageIdentity.newVersion[i]) return false;
        if (version[i] == '\0') break;
    }
    return HeaderAccepted(header);
}

// The saved copy is all a recovery has: two reads must agree before it counts. A read that fails
// ends the loading; reads that differ are tried again a few times. LoadReady when saved.
LoadOutcome SaveCurrentBios()
{
    if (!ReadFlash(SavedBiosArea)) return LoadFlashUnreadable;
    for (uint8_t read = 1; read < SavingReads; ++read) {
        if (!ReadFlash(ReadBackArea)) return LoadFlashUnreadable;
        if (SamePhysical(ReadBackArea, SavedBiosArea, ImageSize)) return LoadReady;
        CopyPhysical(SavedBiosArea, ReadBackArea, ImageSize);
    }
    return LoadSavedBiosUnreadable;
}

}  // namespace

bool LocateImage(const char* extension)
{
    uint8_t buffer[IdentityAnswerSize] = {};
    if (AskIdentity(IdentityHeaderAddress, buffer)) {
        const uint32_t address =
            uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8 | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24;
        if (!ReadRunningHeader(address)) return false;
        ImageIdentity.headerFound = true;
        ImageIdentity.headerOffset = address + ImageSize;
        const char* family = reinterpret_cast<const char*>(ImageIdentity.runningHeader + SigFamilyOffset);
        SetFileName(family, NameLength(family, FamilyNameLength), extension);
        NormaliseVersion(ImageIdentity.runningHeader, ImageIdentity.currentVersion);
        return true;
    }
    if (!AskIdentity(IdentityNames, buffer)) return false;
    return TakeFallbackName(buffer, extension);
}

bool CheckImageFile()
{
    if (!LocateImage(".BIN")) return false;
    const int16_t file = OpenProgramFile(ImageIdentity.fileName);
    if (file < 0) return false;
    bool usable = true;
    if (ImageIdentity.headerFound) {
        uint8_t header[SigHeaderSize] = {};
        usable = ReadFileHeader(file, header) && HeaderAccepted(header);
        if (usable) NormaliseVersion(header, ImageIdentity.newVersion);
    }
    CloseProgramFile(file);
    return usable;
}

LoadOutcome LoadImage()
{
    ClearCompatibilityFlags();
    const LoadOutcome saved = SaveCurrentBios();
    if (saved != LoadReady) return saved;
    const int16_t file = OpenProgramFile(ImageIdentity.fileName);
    if (file < 0) return LoadFileUnreadable;
    const bool staged = StageFileInNewImageArea(file, ImageSize);
    CloseProgramFile(file);
    if (!staged) return LoadFileUnreadable;
    const ChecksumVerdict listed = CheckStagedFile(ImageIdentity.fileName, NewImageArea, ImageSize);
    Trace(TraceChecksumChecked, listed);
    if (listed == ChecksumDamaged) return LoadFileDamaged;
    if (ImageIdentity.headerFound && !StagedHeaderAsChecked()) return LoadFileChanged;
    PrepareStagedImage(NewImageArea);
    if (AnalyseImage(NewImageArea)) return LoadReady;
    return OlderRefused ? LoadRefusedAsOlder : LoadNeedsConsent;
}
