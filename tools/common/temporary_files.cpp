// Temporary files and folders of the tools, in a fixed table that a signal handler can walk with
// async-signal-safe calls only.
#include "tools/common/temporary_files.h"

#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

enum : int { SlotCount = 64 };

struct Slot {
    volatile sig_atomic_t used;
    bool folder;
    unsigned long order;  // later paths (a folder's files) are removed first
    char path[PATH_MAX];
};

Slot Slots[SlotCount];
unsigned long NextOrder = 1;
volatile pid_t WorkingChild = 0;
const int StopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

void RemoveSlot(Slot& slot)
{
    if (slot.folder) rmdir(slot.path);
    else unlink(slot.path);
    slot.used = 0;
}

// Newest first: files before the folders that hold them.
void RemoveAll()
{
    for (;;) {
        Slot* newest = nullptr;
        for (Slot& slot : Slots)
            if (slot.used && (newest == nullptr || slot.order > newest->order)) newest = &slot;
        if (newest == nullptr) return;
        RemoveSlot(*newest);
    }
}

void OnStop(int signal)
{
    if (WorkingChild > 0) kill(WorkingChild, SIGTERM);
    RemoveAll();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

void RemoveAtExit() { RemoveAll(); }

}  // namespace

StopsHeld::StopsHeld()
{
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : StopSignals) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, &before_);
}

StopsHeld::~StopsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void GuardTemporaryFiles()
{
    static bool guarded = false;
    if (guarded) return;
    guarded = true;
    signal(SIGXFSZ, SIG_IGN);
    struct sigaction action {};
    action.sa_handler = OnStop;
    sigemptyset(&action.sa_mask);
    for (int signal : StopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : StopSignals) {
        struct sigaction previous {};
        sigaction(signal, nullptr, &previous);
        // A signal the caller ignores (nohup, a background job) stays ignored.
        if (previous.sa_handler != SIG_IGN) sigaction(signal, &action, nullptr);
    }
    std::atexit(RemoveAtExit);
}

TemporaryPath::TemporaryPath(const std::string& path, bool folder)
{
    GuardTemporaryFiles();
    // The table changes with the stops held, so the handler never sees half an entry.
    const StopsHeld held;
    for (int i = 0; i < SlotCount; ++i) {
        Slot& slot = Slots[i];
        if (slot.used || path.size() >= sizeof slot.path) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.folder = folder;
        slot.order = NextOrder++;
        slot.used = 1;
        slot_ = i;
        return;
    }
    std::abort();  // more temporary paths at once than any tool makes
}

TemporaryPath::~TemporaryPath() { Remove(); }

TemporaryPath::TemporaryPath(TemporaryPath&& other) noexcept : slot_(other.slot_) { other.slot_ = -1; }

TemporaryPath& TemporaryPath::operator=(TemporaryPath&& other) noexcept
{
    if (this != &other) {
        Remove();
        slot_ = other.slot_;
        other.slot_ = -1;
    }
    return *this;
}

void TemporaryPath::Keep()
{
    if (slot_ < 0) return;
    const StopsHeld held;
    Slots[slot_].used = 0;
    slot_ = -1;
}

void TemporaryPath::Remove()
{
    if (slot_ < 0) return;
    const StopsHeld held;
    RemoveSlot(Slots[slot_]);
    slot_ = -1;
}

void SetWorkingChild(pid_t child) { WorkingChild = child; }
