// Fuzz target: an image file that reads differently once it has been checked (another disk, a flaky
// read). The input is two files: two bytes give the first one's length, the rest is the second. The
// check reads the first; from the second open on the program reads the second. Whatever the two
// hold, an image that loading lets through carries the header the check accepted.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/compatibility.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/image_notebook.h"
#include "tests/fuzz/image_run.h"

namespace {

const char OtherFile[] = "OTHER.BIN";

// As the check reads a header: a line of at most 31 bytes; tag, then version and family texts of
// at most five characters, a leading '0' of the version dropped.
struct HeaderFields {
    std::string tag, version, family;
};

std::string Text(const uint8_t* bytes, size_t length)
{
    std::string text;
    for (size_t i = 0; i < length && bytes[i] != 0; ++i) text += char(bytes[i]);
    return text;
}

HeaderFields StagedHeader()
{
    uint8_t header[SigHeaderSize] = {};
    for (uint8_t i = 0; i < 31; ++i) header[i] = ReadPhysByte(NewImageArea + NotebookHeaderOffset + i);
    for (uint8_t i = 0; i < 31; ++i) {
        if (header[i] != '\n') continue;
        for (uint8_t j = i + 1; j < 31; ++j) header[j] = 0;
        break;
    }
    const uint8_t* version = header + SigVersionOffset;
    const size_t skip = version[0] == '0' ? 1 : 0;
    return HeaderFields{std::string(reinterpret_cast<const char*>(header), 4), Text(version + skip, 5 - skip),
                        Text(header + SigFamilyOffset, FamilyNameLength)};
}

void CheckThenLoad(const std::vector<uint8_t>& running)
{
    const bool checked = CheckImageFile();
    const char* intermediate = nullptr;
    if (!checked || CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate)) return;
    const std::string accepted = ImageIdentity.newVersion;
    const LoadOutcome outcome = LoadImage();
    Require(Notebook().Flash() == running, "checking and loading leave the flash as it was");
    if (outcome != LoadReady && outcome != LoadNeedsConsent && outcome != LoadRefusedAsOlder) return;
    const HeaderFields staged = StagedHeader();
    Require(staged.tag == "$SIG", "an image let through carries the tag");
    Require(staged.family == NotebookFamily, "an image let through is of the running BIOS's family");
    Require(staged.version == accepted, "an image let through has the version the check accepted");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static char more[128];
    std::snprintf(more, sizeof more, "swap_file = %s\nswap_file_with = %s\nswap_file_open = 2\n", NotebookImageFile,
                  OtherFile);
    static const MachineProfile Profile = ImageNotebookProfile(more);
    static const std::vector<uint8_t> Running = BuildImage(RunningBios());
    static const ImageIdentityRecord InitialIdentity = ImageIdentity;
    static ScratchFolder Folder;
    if (size < 2) return 0;
    const size_t first = size_t(data[0] | data[1] << 8) % (size - 1);
    Folder.Write(NotebookImageFile, data + 2, first);
    Folder.Write(OtherFile, data + 2 + first, size - 2 - first);
    ImageIdentity = InitialIdentity;
    try {
        StartNotebook(Profile, Running);
        const InFolder inFolder(Folder.Path());
        CheckThenLoad(Running);
    } catch (const MachineFault& fault) {
        std::fprintf(stderr, "machine fault: %s\n", fault.what.c_str());
        Require(false, "the program never misuses the machine, whatever the files hold");
    }
    return 0;
}
