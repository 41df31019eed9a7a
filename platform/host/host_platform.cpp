// The platform seam bound to the virtual notebook: every call lands in the notebook's models.
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/crc32.h"
#include "platform/host/terminal.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

namespace {

// Carries out the program's platform calls on the VirtualNotebook held here: interrupts, memory
// and ports go to its models, while DOS file calls go to host files through stdio. InstallNotebook
// has to come first, because Notebook() throws when none is installed. The variables here hold
// what outlasts a single call, such as open files, exit routines and the saved port value. Faults,
// program exit and endless waiting leave as C++ exceptions, so whoever runs the program must catch
// them.
std::unique_ptr<VirtualNotebook> CurrentNotebook;
std::vector<std::string> Arguments;
// Null sends output to the host's stdout; otherwise text is appended to this string, which the
// caller owns and must keep alive.
std::string* StdoutCapture;
std::vector<void (*)()> AtExitRoutines;
bool Exiting;
uint8_t Port92BeforeFlatMode;
// The index is the DOS handle; a null slot is a closed handle free for reuse.
std::vector<std::FILE*> OpenFiles;
uint16_t SwapFileOpens;  // opens of the profile's swap_file so far

std::FILE* FileOf(int16_t handle)
{
    // The sign is tested first, since a negative handle cast to size_t would become a huge index.
    if (handle < 0 || size_t(handle) >= OpenFiles.size() || OpenFiles[handle] == nullptr)
        throw MachineFault{"file call with a handle that is not open"};
    return OpenFiles[handle];
}

// Adds the host time of one firmware call to the counters, also when a power-down ends it.
struct FirmwareTimer {
    uint64_t& total;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    ~FirmwareTimer()
    {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        total += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count());
    }
};

}  // namespace

VirtualNotebook& Notebook()
{
    if (!CurrentNotebook) throw MachineFault{"no virtual notebook installed"};
    return *CurrentNotebook;
}

void InstallNotebook(std::unique_ptr<VirtualNotebook> notebook, std::vector<std::string> arguments)
{
    CurrentNotebook = std::move(notebook);
    Arguments = std::move(arguments);
    // Exit routines, the exit flag and the swap count belong to one run and start afresh; a
    // capture set by CaptureStdout stays in force.
    AtExitRoutines.clear();
    Exiting = false;
    SwapFileOpens = 0;
}

void CaptureStdout(std::string* capture) { StdoutCapture = capture; }

namespace {

// A program disables interrupts for a few instructions (a port sequence, a mode switch), never across
// a call to DOS, the BIOS or the firmware: one that left them disabled would lose the machine's ticks
// and keys from then on.
void ServiceCall(const char* what)
{
    // Without a notebook there is no interrupt state to check, so DosWriteStdout still works
    // before one is installed.
    if (CurrentNotebook && !CurrentNotebook->Ports().InterruptsEnabled())
        throw MachineFault{std::string("the program called ") + what + " with interrupts disabled"};
}

}  // namespace

void CallInterrupt(uint8_t vector, Registers& regs) { CallInterruptWithBuffer(vector, regs, nullptr, 0); }

void CallInterruptWithBuffer(uint8_t vector, Registers& regs, void* buffer, uint16_t size)
{
    VirtualNotebook& notebook = Notebook();
    ServiceCall("a software interrupt");
    TerminalBeforeInterrupt(notebook);
    if (vector == 0x15) {
        // Counted before the handler runs, so a call that ends in an exception is included.
        ++notebook.Counters().firmwareCalls;
        const FirmwareTimer timer{notebook.Counters().firmwareNanoseconds};
        notebook.Firmware().HandleInt15(regs, static_cast<uint8_t*>(buffer), size);
        return;
    }
    if (vector == 0x16) {
        TerminalBeforeKeyboard(notebook, regs.a.h);
        notebook.Keyboard().HandleInt16(regs);
        return;
    }
    if (vector == 0x10) {
        // AH is saved because the handler may overwrite the registers with its answer, and the
        // terminal needs the function that was asked for.
        const uint8_t function = regs.a.h;
        notebook.Video().HandleInt10(regs, static_cast<const uint8_t*>(buffer), size);
        TerminalAfterVideo(notebook, function);
        return;
    }
    if (vector == 0x1A) {
        notebook.Clock().HandleInt1A(regs);
        return;
    }
    notebook.Record(LogEntry{LogInterrupt, vector, regs.a.e, 0});
    // A vector without a model is logged and answered with carry set, which callers read as
    // failure.
    regs.carry = 1;
}

uint16_t CallVideoInterrupt(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    regs.c.x = cx;
    regs.d.x = dx;
    CallInterrupt(0x10, regs);
    return regs.a.x;
}

uint16_t CallVideoInterruptWithText(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx, const char* text)
{
    Registers regs = {};
    regs.a.x = ax;
    regs.b.x = bx;
    regs.c.x = cx;
    regs.d.x = dx;
    // CX doubles as the buffer size, so `text` must hold at least that many bytes. The video
    // branch takes the buffer back as const.
    CallInterruptWithBuffer(0x10, regs, const_cast<char*>(text), cx);
    return regs.a.x;
}

// As the DOS binding switches: interrupts disabled for the trip through protected mode, and enabled
// after it whatever they were.
void SetFlatMode(bool on)
{
    VirtualNotebook& notebook = Notebook();
    notebook.Ports().SetInterruptsEnabled(false);
    if (on) {
        // The old value is read before the write replaces it, so that leaving flat mode can put it
        // back. Bit 1 of port 92h is the A20 gate.
        Port92BeforeFlatMode = notebook.Ports().In(0x92);
        notebook.Ports().Out(0x92, 0x02);
    }
    notebook.SetFlatMode(on);
    if (!on) notebook.Ports().Out(0x92, Port92BeforeFlatMode & ~0x01);  // bit 0 would reset the machine
    notebook.Ports().SetInterruptsEnabled(true);
}

uint8_t ReadPhysByte(uint32_t address)
{
    Notebook().Counters().physicalBytes += 1;
    return Notebook().ProgramRead(address);
}

uint32_t ReadPhysDword(uint32_t address)
{
    Notebook().Counters().physicalBytes += 4;
    uint32_t value = 0;
    // Runs from the highest address down so the first byte ends up lowest: bytes 78 56 34 12 in
    // memory give 0x12345678.
    for (int i = 3; i >= 0; --i) value = value << 8 | Notebook().ProgramRead(address + uint32_t(i));
    return value;
}

void WritePhysByte(uint32_t address, uint8_t value)
{
    Notebook().Counters().physicalBytes += 1;
    Notebook().ProgramWrite(address, value);
}

void WritePhysDword(uint32_t address, uint32_t value)
{
    Notebook().Counters().physicalBytes += 4;
    for (uint32_t i = 0; i < 4; ++i) Notebook().ProgramWrite(address + i, uint8_t(value >> (8 * i)));
}

void CopyPhysical(uint32_t destination, uint32_t source, uint32_t count)
{
    // Each byte counts twice, once read and once written; the 64-bit product keeps large counts
    // from wrapping.
    Notebook().Counters().physicalBytes += 2 * uint64_t(count);
    // Copies upward a byte at a time, so with overlapping ranges and a higher destination it
    // rereads bytes it has already written: destination = source + 1 spreads the first byte over
    // the range.
    for (uint32_t i = 0; i < count; ++i) Notebook().ProgramWrite(destination + i, Notebook().ProgramRead(source + i));
}

bool SamePhysical(uint32_t a, uint32_t b, uint32_t count)
{
    // The full range is charged up front, even when the comparison stops at an early difference.
    Notebook().Counters().physicalBytes += 2 * uint64_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        if (Notebook().ProgramRead(a + i) != Notebook().ProgramRead(b + i)) return false;
    }
    return true;
}

uint32_t SumPhysicalDwords(uint32_t address, uint32_t count)
{
    Notebook().Counters().physicalBytes += count;
    uint32_t sum = 0;
    // Only whole dwords are added: a count of 10 sums two and ignores the last 2 bytes. The sum
    // wraps modulo 2^32.
    for (uint32_t i = 0; i + 4 <= count; i += 4) {
        uint32_t value = 0;
        for (int b = 3; b >= 0; --b) value = value << 8 | Notebook().ProgramRead(address + i + uint32_t(b));
        sum += value;
    }
    return sum;
}

void FillPhysical(uint32_t address, uint8_t value, uint32_t count)
{
    Notebook().Counters().physicalBytes += count;
    for (uint32_t i = 0; i < count; ++i) Notebook().ProgramWrite(address + i, value);
}

uint32_t Crc32Physical(uint32_t crc, uint32_t address, uint32_t count)
{
    Notebook().Counters().physicalBytes += count;
    uint8_t piece[4096];
    while (count != 0) {
        const uint32_t length = count < sizeof piece ? count : uint32_t(sizeof piece);
        for (uint32_t i = 0; i < length; ++i) piece[i] = Notebook().ProgramRead(address + i);
        // The value is carried from piece to piece, so splitting does not alter the result: 10000
        // bytes go as 4096, 4096 and 1808. A count of 0 returns `crc` unchanged.
        crc = Crc32Update(crc, piece, length);
        address += length;
        count -= length;
    }
    return crc;
}

void WriteProgramToPhysical(uint32_t address, const void* bytes, uint16_t count)
{
    Notebook().Counters().physicalBytes += count;
    const uint8_t* from = static_cast<const uint8_t*>(bytes);
    for (uint16_t i = 0; i < count; ++i) Notebook().ProgramWrite(address + i, from[i]);
}

void ReadPhysicalToProgram(void* bytes, uint32_t address, uint16_t count)
{
    Notebook().Counters().physicalBytes += count;
    uint8_t* to = static_cast<uint8_t*>(bytes);
    for (uint16_t i = 0; i < count; ++i) to[i] = Notebook().ProgramRead(address + i);
}

void OutPort8(uint16_t port, uint8_t value) { Notebook().Ports().Out(port, value); }
uint8_t InPort8(uint16_t port) { return Notebook().Ports().In(port); }
// The flags as the processor keeps them: only IF, bit 9, matters here.
enum : uint32_t { InterruptFlag = 0x0200 };

uint32_t DisableInterrupts()
{
    const bool enabled = Notebook().Ports().InterruptsEnabled();
    Notebook().Ports().SetInterruptsEnabled(false);
    // Returning the previous state lets pairs nest: an inner pair saves 0, and its restore leaves
    // interrupts disabled until the outer one restores 0x0200.
    return enabled ? uint32_t(InterruptFlag) : 0u;
}

void RestoreInterrupts(uint32_t savedFlags)
{
    Notebook().Ports().SetInterruptsEnabled((savedFlags & InterruptFlag) != 0);
}

bool InProtectedMode() { return Notebook().Profile().cpuMode != CpuModeReal; }
bool IsIntelProcessor() { return std::strcmp(Notebook().Profile().cpuVendor, "GenuineIntel") == 0; }

uint16_t DosArgumentCount() { return uint16_t(Arguments.size()); }
// An index at or past DosArgumentCount() makes at() throw. The pointer lasts only until
// InstallNotebook replaces the arguments.
const char* DosArgument(uint16_t index) { return Arguments.at(index).c_str(); }

void DosWriteStdout(const char* bytes, uint16_t count)
{
    ServiceCall("DOS");
    if (CurrentNotebook) CurrentNotebook->Record(LogEntry{LogOutput, count, 0, 0});
    if (StdoutCapture != nullptr) {
        // Captured output returns before the terminal hook, so nothing of it reaches the screen.
        StdoutCapture->append(bytes, count);
        return;
    }
    TerminalBeforeConsoleText();
    std::fwrite(bytes, 1, count, stdout);
    std::fflush(stdout);
}

// DOS files are host files, named relative to the current directory.
// The profile's swap_file: from its chosen open on, another file stands in for it.
const char* FileToOpen(const char* name)
{
    const MachineProfile& profile = Notebook().Profile();
    if (profile.swapFile[0] == '\0' || strcasecmp(name, profile.swapFile) != 0) return name;
    // The count rises before the comparison: with swapFileOpen = 2 the first open gets the named
    // file, the second and later ones the substitute. An open that then fails has been counted
    // too.
    return ++SwapFileOpens >= profile.swapFileOpen ? profile.swapFileWith : name;
}

int16_t DosOpenFile(const char* name)
{
    ServiceCall("DOS");
    const char* path = FileToOpen(name);
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    Notebook().NoteFileOpened(path);
    // The lowest closed slot is reused before the table grows, so handles stay small.
    for (size_t i = 0; i < OpenFiles.size(); ++i) {
        if (OpenFiles[i] == nullptr) {
            OpenFiles[i] = file;
            return int16_t(i);
        }
    }
    OpenFiles.push_back(file);
    return int16_t(OpenFiles.size() - 1);
}

int32_t DosReadFile(int16_t handle, void* buffer, uint16_t count)
{
    ServiceCall("DOS");
    std::FILE* file = FileOf(handle);
    const size_t read = std::fread(buffer, 1, count, file);
    // A short count, or 0 at the end of the file, is a normal result; only a stream error gives
    // -1.
    return std::ferror(file) ? -1 : int32_t(read);
}

int32_t DosReadFileToLinear(int16_t handle, uint32_t linear, uint16_t count)
{
    // Checked before the read, so a refused request leaves the file position where it was.
    if (linear + count > ConventionalMemoryEnd) throw MachineFault{"file read beyond conventional memory"};
    std::vector<uint8_t> bytes(count);
    const int32_t read = DosReadFile(handle, bytes.data(), count);
    // A failed read returns -1, so the loop does not run and memory keeps its contents.
    for (int32_t i = 0; i < read; ++i) Notebook().WriteByte(linear + uint32_t(i), bytes[size_t(i)]);
    return read;
}

bool DosSeekFile(int16_t handle, uint32_t position)
{
    ServiceCall("DOS");
    return std::fseek(FileOf(handle), long(position), SEEK_SET) == 0;
}

void DosCloseFile(int16_t handle)
{
    ServiceCall("DOS");
    std::fclose(FileOf(handle));
    // FileOf has already checked the handle. Clearing the slot frees the number and makes later
    // use of this handle fault instead of reaching a closed FILE.
    OpenFiles[size_t(handle)] = nullptr;
}

// As DOS would: a missing folder or a full disk fails the open, the write or the close.
bool DosAppendToFile(const char* name, const void* bytes, uint16_t count)
{
    ServiceCall("DOS");
    std::FILE* file = std::fopen(name, "ab");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes, 1, count, file) == count;
    // The close stands first so that it happens even after a short write; buffered bytes may only
    // reach the disk there, so its result counts too.
    return std::fclose(file) == 0 && written;
}

// The host build's own environment stands in for the DOS environment block.
EnvironmentLookup DosEnvironmentValue(const char* name, char* value, uint16_t capacity)
{
    const std::string* found = Notebook().EnvironmentValue(name);
    if (found == nullptr) return EnvironmentNotSet;
    // Equality is too long as well, because the terminator needs a byte: a capacity of 8 takes 7
    // characters. `value` is written only on success.
    if (found->size() >= capacity) return EnvironmentTooLong;
    std::memcpy(value, found->c_str(), found->size() + 1);
    return EnvironmentFound;
}

uint16_t DosAllocate(uint32_t bytes)
{
    ServiceCall("DOS");
    return Notebook().Allocate(bytes);
}

void DosFree(uint16_t segment)
{
    ServiceCall("DOS");
    Notebook().Free(segment);
}

void DosAtExit(void (*routine)()) { AtExitRoutines.push_back(routine); }

void DosExit(uint8_t code)
{
    // An exit routine may itself call DosExit; the flag sends that inner call straight to the
    // throw instead of starting the loop again.
    if (!Exiting) {
        Exiting = true;
        while (!AtExitRoutines.empty()) {
            void (*routine)() = AtExitRoutines.back();
            // Routines run last registered first, and each is removed before it runs, so none can
            // be run twice.
            AtExitRoutines.pop_back();
            routine();
        }
    }
    Notebook().Record(LogEntry{LogExit, 0, code, 0});
    // Unwinds out of the program in place of ending the host process, so DosExit never returns to
    // its caller.
    throw ProgramExit{code};
}

void WaitForever()
{
    Notebook().Record(LogEntry{LogWaitForever, 0, 0, 0});
    // Thrown instead of looping, so the host regains control where the real machine would stand
    // still.
    throw ProgramWaitsForever{};
}

// Nothing is hooked on the host; the log just records that the program asked for vector 23h, the
// DOS Ctrl-Break handler, and below for 24h, the critical-error handler.
void DosIgnoreBreak() { Notebook().Record(LogEntry{LogHookVector, 0x23, 0, 0}); }
void DosFailCriticalErrors() { Notebook().Record(LogEntry{LogHookVector, 0x24, 0, 0}); }
