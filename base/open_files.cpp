// Files the program opens, tracked so that the exit can close what is still open.
#include "base/open_files.h"

#include "platform/platform.h"

namespace {

// A fixed table holds the handle of each file opened here, so that CloseOpenFiles can close the
// ones left over.
enum : uint8_t { OpenFileSlots = 4 };
enum : int16_t { FreeSlot = -1 };

int16_t OpenHandles[OpenFileSlots] = {FreeSlot, FreeSlot, FreeSlot, FreeSlot};

int16_t* SlotOf(int16_t handle)
{
    for (int16_t& slot : OpenHandles) {
        if (slot == handle) return &slot;
    }
    return nullptr;
}

}  // namespace

int16_t OpenProgramFile(const char* name)
{
    // Finding the slot before opening means no file is opened that the table cannot track.
    int16_t* slot = SlotOf(FreeSlot);
    if (slot == nullptr) return -1;
    const int16_t handle = DosOpenFile(name);
    if (handle >= 0) *slot = handle;
    return handle;
}

void CloseProgramFile(int16_t handle)
{
    // Without this test, -1 would match a free slot and be closed.
    if (handle < 0) return;
    int16_t* slot = SlotOf(handle);
    if (slot == nullptr) return;
    DosCloseFile(handle);
    *slot = FreeSlot;
}

void CloseOpenFiles()
{
    for (int16_t handle : OpenHandles) {
        if (handle != FreeSlot) CloseProgramFile(handle);
    }
}
