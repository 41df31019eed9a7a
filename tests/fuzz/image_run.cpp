// The small notebook of the image targets, started as start-up leaves it.
#include "tests/fuzz/image_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "engine/flash_transfer.h"
#include "engine/platform_query.h"
#include "platform/firmware.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/image_notebook.h"

// Region 1 holds the probe words (8000h into it), region 4 is the logo area, region 2 ends with the trailer.
MachineProfile ImageNotebookProfile(const char* more)
{
    char text[512];
    // snprintf returns the length the full text would need, so a value of 512 or more reveals a
    // cut profile; the check below then stops before parsing it.
    const int length =
        std::snprintf(text, sizeof text,
                      "flash_size = %u\n"
                      "header_offset = %u\n"
                      "board_id = %u\n"
                      "region1 = 0 0xC000\n"
                      "region2 = 0xE000 0x2000\n"
                      "region4 = %u %u\n"
                      "%s",
                      unsigned(NotebookFlashSize), unsigned(NotebookHeaderOffset), unsigned(NotebookBoard),
                      unsigned(NotebookLogoStart), unsigned(NotebookLogoSize), more);
    MachineProfile profile;
    // Defaults go in first, so the text needs to name only what differs.
    SetDefaultProfile(profile);
    ProfileError error;
    Require(length > 0 && size_t(length) < sizeof text && ParseMachineProfile(text, uint32_t(length), profile, error),
            "the image notebook's profile is valid");
    return profile;
}

ScratchFolder::ScratchFolder()
{
    // mkdtemp replaces the X characters in place, so this must be a writable array, not a pointer
    // to a literal.
    char pattern[] = "/tmp/quorin-fuzz-XXXXXX";
    Require(mkdtemp(pattern) != nullptr, "a scratch folder can be made");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder()
{
    // rmdir removes only an empty folder, so the files have to go first.
    for (const std::string& file : files_) unlink(file.c_str());
    rmdir(path_.c_str());
}

void ScratchFolder::Write(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = path_ + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // fclose is part of the check because buffered bytes may fail to reach the disk only then.
    Require(file != nullptr && std::fwrite(data, 1, size, file) == size && std::fclose(file) == 0,
            "a file of the scratch folder can be written");
    // Runs rewrite the same names; listing each path once keeps the list from growing with every
    // run.
    for (const std::string& known : files_)
        if (known == path) return;
    files_.push_back(path);
}

// Keeps the old folder as an open descriptor, so the way back does not depend on its path.
InFolder::InFolder(const std::string& path) : previous_(open(".", O_RDONLY | O_DIRECTORY))
{
    Require(previous_ >= 0 && chdir(path.c_str()) == 0, "the scratch folder can be entered");
}

InFolder::~InFolder()
{
    // Also runs when a MachineFault unwinds the stack, so the old folder is current again before
    // the handler starts.
    Require(fchdir(previous_) == 0, "the fuzzer's folder can be entered again");
    close(previous_);
}

// The order matters: the notebook must be installed before anything acts on it, and its flash
// filled before the platform is queried. The two DOS blocks allocated here are the two that the
// image file target expects to be in use after loading.
void StartNotebook(const MachineProfile& profile, const std::vector<uint8_t>& running)
{
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), {});
    Notebook().Flash() = running;
    SetFlatMode(true);
    BoardId = ReadBoardId();
    TransferBuffer = DosBlock{DosAllocate(TransferBufferSize)};
    QueryPlatform();
    FlashCommandBlock = DosBlock{DosAllocate(FlashCommandBlockSize)};
    // Segment 0 means a failed allocation; the ROM information is requested only once both blocks
    // exist.
    Require(TransferBuffer.segment != 0 && FlashCommandBlock.segment != 0 && RequestRomInfo(), "the notebook starts");
    ImageSize = FlashBlockSizeField();
}

bool Terminated(const char* text, size_t size) { return memchr(text, '\0', size) != nullptr; }
