// Fuzz target: the BIOS image file, checked and loaded as the unattended update does before it
// touches the flash, on a small notebook whose flash holds a running BIOS of the same family.
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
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

namespace {

// Region 1 holds the probe words (8000h into it), region 4 is the logo area, region 2 ends with the trailer.
MachineProfile ImageNotebookProfile()
{
    char text[256];
    const int length = std::snprintf(text, sizeof text,
                                     "flash_size = %u\n"
                                     "header_offset = %u\n"
                                     "board_id = %u\n"
                                     "region1 = 0 0xC000\n"
                                     "region2 = 0xE000 0x2000\n"
                                     "region4 = %u %u\n",
                                     unsigned(NotebookFlashSize), unsigned(NotebookHeaderOffset),
                                     unsigned(NotebookBoard), unsigned(NotebookLogoStart), unsigned(NotebookLogoSize));
    MachineProfile profile;
    SetDefaultProfile(profile);
    ProfileError error;
    Require(length > 0 && size_t(length) < sizeof text && ParseMachineProfile(text, uint32_t(length), profile, error),
            "the image notebook's profile is valid");
    return profile;
}

// A folder of its own for the image file, removed when the fuzzer ends.
class ScratchFolder {
public:
    ScratchFolder()
    {
        char pattern[] = "/tmp/quorin-fuzz-XXXXXX";
        Require(mkdtemp(pattern) != nullptr, "a scratch folder can be made");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        unlink(File().c_str());
        rmdir(path_.c_str());
    }
    const std::string& Path() const { return path_; }
    std::string File() const { return path_ + "/" + NotebookImageFile; }

private:
    std::string path_;
};

// The program opens its files in the current folder; libFuzzer's own paths are relative to the
// folder it started in, so the run returns there before libFuzzer goes on.
class InFolder {
public:
    explicit InFolder(const std::string& path) : previous_(open(".", O_RDONLY | O_DIRECTORY))
    {
        Require(previous_ >= 0 && chdir(path.c_str()) == 0, "the scratch folder can be entered");
    }
    ~InFolder()
    {
        Require(fchdir(previous_) == 0, "the fuzzer's folder can be entered again");
        close(previous_);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    int previous_;
};

void WriteImageFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    Require(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
            "the image file can be written");
}

// What start-up does before a mode runs, on a fresh notebook whose flash holds the running BIOS.
void StartNotebook(const MachineProfile& profile, const std::vector<uint8_t>& running)
{
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), {});
    Notebook().Flash() = running;
    SetFlatMode(true);
    BoardId = ReadBoardId();
    TransferBuffer = DosBlock{DosAllocate(TransferBufferSize)};
    QueryPlatform();
    FlashCommandBlock = DosBlock{DosAllocate(FlashCommandBlockSize)};
    Require(TransferBuffer.segment != 0 && FlashCommandBlock.segment != 0 && RequestRomInfo(), "the notebook starts");
    ImageSize = FlashBlockSizeField();
}

bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }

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
    static const ScratchFolder Folder;
    WriteImageFile(Folder.File(), data, size);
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
