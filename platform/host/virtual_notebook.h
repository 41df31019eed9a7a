// The notebook the host build runs on: the portable models plus host storage for memory, the flash
// and the log.
#pragma once

#include <stdint.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/clock_model.h"
#include "sim/firmware_model.h"
#include "sim/keyboard_model.h"
#include "sim/machine_ports.h"
#include "sim/machine_profile.h"
#include "sim/sim_bus.h"
#include "sim/video_model.h"

// A misuse of the machine that real hardware would punish (lost data, a crash): the run stops.
struct MachineFault {
    std::string what;
};

// Thrown when the firmware switches the machine off or cycles its power: the run ends there.
struct MachinePoweredDown {
    PowerDownKind kind;
};

// What a benchmark looks at: the cost of the program's traffic with the machine.
struct NotebookCounters {
    uint32_t firmwareCalls;
    uint64_t physicalBytes;        // read or written through the physical-access calls of the seam
    uint64_t firmwareNanoseconds;  // host time spent inside the firmware model
};

class VirtualNotebook final : public SimBus {
public:
    explicit VirtualNotebook(const MachineProfile& profile);

    // Physical memory; the flash is mapped read-only at the top of the 4 GB space.
    uint8_t ReadByte(uint32_t address) override;
    void WriteByte(uint32_t address, uint8_t value) override;
    void ReadStore(SimStore store, uint32_t offset, uint8_t* bytes, uint16_t count) override;
    void WriteStore(SimStore store, uint32_t offset, const uint8_t* bytes, uint16_t count) override;
    // Stamps the entry with the virtual time.
    void Record(const LogEntry& entry) override;
    void Fault(const char* reason) override { throw MachineFault{reason}; }
    void PowerDown(PowerDownKind kind) override { throw MachinePoweredDown{kind}; }
    // Appends a dump of the shown page to the profile's screen_dump file (sim/screen_dump.h).
    void BeforeScriptedKey(uint8_t number, uint16_t code) override;
    // With screen_dump_pages, appends a dump of the page just shown.
    void AfterPageShown() override;

    // Physical access as the program sees it: needs flat real mode above 64 KB; A20 from port 92h.
    uint8_t ProgramRead(uint32_t address);
    void ProgramWrite(uint32_t address, uint8_t value);

    uint16_t Allocate(uint32_t bytes);
    void Free(uint16_t segment);
    uint16_t BlocksInUse() const { return uint16_t(blocks_.size()); }

    void SetFlatMode(bool on);
    bool FlatMode() const { return flatMode_; }
    uint16_t FlatModeChanges() const { return flatModeChanges_; }

    // The profile's flash_file (relative to the current directory): loaded before the program
    // runs, saved after it ended whichever way. Without one they do nothing.
    void LoadFlashFile();
    void SaveFlashFile() const;
    std::vector<uint8_t>& Flash() { return flash_; }
    // The flash as the run began, for a verdict on what it holds after it.
    const std::vector<uint8_t>& FlashAtStart() const { return flashAtStart_; }
    // The notebook's DOS environment: empty unless the host sets it (quorin copies QUORINLOG into it
    // from its own), so no tool or test run reads the environment of the process that runs it.
    void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }
    const std::string* EnvironmentValue(const std::string& name) const;
    // The files the program opened for reading, as host paths, in order.
    void NoteFileOpened(const std::string& path) { filesOpened_.push_back(path); }
    const std::vector<std::string>& FilesOpened() const { return filesOpened_; }
    // Writes the firmware made to the flash device so far.
    uint32_t FlashWrites() const { return flashWrites_; }
    // Each 4 KB bank written to the flash device takes this many milliseconds of real time (0: none),
    // so that a person in the terminal can rehearse a stop while the flash is being written.
    void SetWritePace(uint32_t ms) { writePaceMs_ = ms; }

    // The screen as the run ended, into the screen_dump file; nothing without one.
    void DumpScreenAtEnd();
    // The shown page as a dump's lines after the separator.
    std::string ShownScreen() const;

    uint32_t VirtualMs() const;
    const MachineProfile& Profile() const { return profile_; }
    FirmwareModel& Firmware() { return firmware_; }
    MachinePorts& Ports() { return ports_; }
    KeyboardModel& Keyboard() { return keyboard_; }
    VideoModel& Video() { return video_; }
    ClockModel& Clock() { return clock_; }
    NotebookCounters& Counters() { return counters_; }
    const std::vector<LogEntry>& Log() const { return log_; }

private:
    uint32_t ProgramAddress(uint32_t address) const;
    bool InRom(uint32_t address) const { return !flash_.empty() && address >= 0u - uint32_t(flash_.size()); }
    std::vector<uint8_t>& Store(SimStore store, uint32_t offset, uint16_t count);
    uint8_t* FindPage(uint32_t number);
    void AppendScreenDump(const char* separator);

    MachineProfile profile_;
    FirmwareModel firmware_;
    MachinePorts ports_;
    KeyboardModel keyboard_;
    VideoModel video_;
    ClockModel clock_;
    std::vector<uint8_t> flash_;
    std::vector<uint8_t> flashAtStart_;
    std::vector<std::string> filesOpened_;
    std::map<std::string, std::string> environment_;
    std::vector<uint8_t> staging_;
    NotebookCounters counters_ = {};
    std::map<uint32_t, std::vector<uint8_t>> pages_;  // pages are never removed, so pointers into them stay valid
    struct FoundPage {
        uint32_t number;
        uint8_t* page;
    };
    FoundPage foundPages_[8] = {};         // by the top three bits of the hashed page number
    std::map<uint16_t, uint16_t> blocks_;  // segment -> paragraphs
    std::vector<LogEntry> log_;
    bool flatMode_ = false;
    uint16_t flatModeChanges_ = 0;
    bool screenDumpStarted_ = false;  // the run's first dump empties the file
    uint32_t flashWrites_ = 0;
    uint32_t writePaceMs_ = 0;
};

// The notebook the host binding of the platform talks to, and the program's arguments.
VirtualNotebook& Notebook();
void InstallNotebook(std::unique_ptr<VirtualNotebook> notebook, std::vector<std::string> arguments);

// Where the program's standard output goes: the terminal, or a capture for tests.
void CaptureStdout(std::string* capture);

// Thrown by WaitForever: the program will never go on by itself.
struct ProgramWaitsForever {};

// Thrown by DosExit after the at-exit routines ran.
struct ProgramExit {
    uint8_t code;
};
