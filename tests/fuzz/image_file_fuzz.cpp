// Fuzz target: the BIOS image file, checked and loaded as the unattended update does before it
// touches the flash, on a small notebook whose flash holds a running BIOS of the same family.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/compatibility.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/platform_query.h"
#include "platform/firmware.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/image_notebook.h"
#include "tests/fuzz/image_run.h"

namespace {

// The new image area holds the file, except the logo area, which the running BIOS keeps.
bool StagedFromFile(const uint8_t* data, const std::vector<uint8_t>& running)
{
    for (uint32_t i = 0; i < ImageSize; ++i) {
        const bool logo = i >= NotebookLogoStart && i - NotebookLogoStart < NotebookLogoSize;
        if (ReadPhysByte(NewImageArea + i) != (logo ? running[i] : data[i])) return false;
    }
    return true;
}

// The steps of the unattended update up to the loaded image, and what must hold after them.
void CheckAndLoad(const uint8_t* data, const std::vector<uint8_t>& running)
{
    const bool checked = CheckImageFile();
    Require(Terminated(ImageIdentity.fileName, ImageFileNameSize) &&
                Terminated(ImageIdentity.currentVersion, VersionTextSize) &&
                Terminated(ImageIdentity.newVersion, VersionTextSize),
            "the identity's texts end inside their fields");
    const char* intermediate = nullptr;
    if (!checked || CheckUpgradePath(ImageIdentity.currentVersion, ImageIdentity.newVersion, intermediate)) return;
    const LoadOutcome outcome = LoadImage();
    Require(Notebook().Flash() == running, "checking and loading leave the flash as it was");
    Require(Notebook().BlocksInUse() == 2, "loading keeps no DOS block of its own");
    Require(outcome != LoadRefusedAsOlder || OlderRefused, "an image refused as older carries its flag");
    Require(outcome != LoadNeedsConsent || ((KeyMismatch || OneWay) && !OlderRefused),
            "an image that needs consent carries a warning's flag and no refusal");
    if (outcome != LoadReady) return;
    Require(!KeyMismatch && !OneWay && !OlderRefused, "a loaded image has no flag that stops or questions the update");
    Require(StagedFromFile(data, running), "the new image area holds the file with the running BIOS's logo area");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const MachineProfile Profile = ImageNotebookProfile();
    static const std::vector<uint8_t> Running = BuildImage(RunningBios());
    static const ImageIdentityRecord InitialIdentity = ImageIdentity;
    static ScratchFolder Folder;
    Folder.Write(NotebookImageFile, data, size);
    ImageIdentity = InitialIdentity;
    try {
        StartNotebook(Profile, Running);
        const InFolder inFolder(Folder.Path());
        CheckAndLoad(data, Running);
    } catch (const MachineFault& fault) {
        std::fprintf(stderr, "machine fault: %s\n", fault.what.c_str());
        Require(false, "the program never misuses the machine, whatever the file holds");
    }
    return 0;
}
