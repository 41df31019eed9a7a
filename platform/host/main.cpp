// The host build's program: Quorin on a virtual notebook described by a machine profile.
// quorin [--machine=FILE] [--log] [Quorin's own arguments]; quorin --help.
// Exit code: the program's own, or 99 the notebook stopped it (a fault), 98 it waits forever for
// the switch-off, 97 the firmware switched the notebook off, 96 the firmware cycled its power, 93 the
// notebook lost its power (a profile's fault), 94 a stop ended a run whose flash holds neither the
// new BIOS nor the old, 2 a bad profile or option, 128 + the signal when a terminal's Ctrl+C (or
// SIGTERM, SIGHUP) stopped it.
// In a terminal, the screen and the keyboard are the terminal's (platform/host/terminal.h).
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/flash_verdict.h"
#include "platform/host/log_text.h"
#include "platform/host/profile_file.h"
#include "platform/host/terminal.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

namespace {

const char RunRecordVariable[] = "QUORINLOG";

enum : int {
    ExitPowerLost = 93,
    ExitStoppedNotWhole = 94,
    ExitPowerCycle = 96,
    ExitPowerOff = 97,
    ExitWaitsForever = 98,
    ExitFault = 99,
    ExitBadUsage = 2,
    ExitSignalBase = 128,
};

const char HostUsage[] =
    "usage: quorin [--machine=FILE] [--log] [--pace=MS] [QUORIN'S SWITCHES...]\n"
    "The host build: Quorin's own code on a virtual notebook described by a machine profile.\n"
    "  --machine=FILE  the notebook's machine profile (see sim/profiles/); default: the built-in notebook\n"
    "  --log           after the run, the notebook's call log on standard error\n"
    "  --pace=MS       each 4 KB bank written to the flash takes MS milliseconds of real time, to\n"
    "                  rehearse a stop during an update (a 1 MB update writes 256 banks)\n"
    "  --help          this text and Quorin's usage\n"
    "The image file, /P's password file, MCU.BIN and the profile's flash_file are read from (and the flash\n"
    "written back to) the current directory. Keys for the full screen, prompts and warnings come from\n"
    "the profile's keys lines, then, when standard input and output are a terminal, from its keyboard\n"
    "(arrows, Enter, Esc, Tab, Shift+Tab, Backspace, Delete, F1, F10, letters, digits, punctuation; run\n"
    "with </dev/null for the keys lines alone). In a terminal, Quorin's full screen (no switch: the\n"
    "interactive mode) is drawn there, 80x25 in its 16 colours (the VGA's own with COLORTERM=truecolor,\n"
    "else 256 or 16 by TERM); console text stays on the terminal's own screen; the terminal is given\n"
    "back as it was however the run ends, and Ctrl+C stops the run; during an update it stops once the\n"
    "flash is written and the update's result shown, then says on standard error what the flash file\n"
    "holds: the new BIOS, the one before, or neither (the update's recovery could not finish).\n"
    "Exit code: Quorin's own; 2 a bad profile or option; 96 the firmware cycled the power, 97 it\n"
    "switched the notebook off, 98 Quorin waits for ever for the switch-off, 99 the virtual notebook\n"
    "stopped Quorin (a fault), 93 the notebook lost its power (power_lost_at_bank), 130 Ctrl+C stopped it (128 + the "
    "signal: 143 SIGTERM, 129 SIGHUP), 94 a stop ended a run whose flash file holds neither BIOS.\n"
    "Quorin's switches, as it shows them; /M, which the list leaves out, programs the microcode from\n"
    "MCU.BIN.\n";

void PrintLog()
{
    for (const LogEntry& entry : Notebook().Log())
        std::fprintf(stderr, "  %8u ms  %s\n", entry.ms, DescribeLogEntry(entry).c_str());
}

const char* SignalName(int signal)
{
    switch (signal) {
    case SIGINT: return "Ctrl+C";
    case SIGTERM: return "SIGTERM";
    case SIGHUP: return "SIGHUP";
    }
    return "a signal";
}

// The files the program read that are the flash's size: the images it may have written.
std::vector<ImageCandidate> ImagesRead(VirtualNotebook& notebook)
{
    std::vector<ImageCandidate> images;
    for (const std::string& path : notebook.FilesOpened()) {
        std::ifstream file(path, std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        if (bytes.size() == notebook.Flash().size()) images.push_back(ImageCandidate{path, std::move(bytes)});
    }
    return images;
}

// What the flash holds now, judged from the flash file as saved (or, without one, the flash itself).
FlashJudgement JudgeFlashAfterRun(VirtualNotebook& notebook, std::string& name)
{
    const MachineProfile& profile = notebook.Profile();
    std::vector<uint8_t> flash = notebook.Flash();
    name = "the flash";
    if (profile.flashFile[0] != '\0') {
        name = profile.flashFile;
        std::ifstream file(name, std::ios::binary);
        flash.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return JudgeFlash(flash, notebook.FlashAtStart(), ImagesRead(notebook), profile.regions[3]);
}

// Runs the program; the flash file is saved and the last screen dumped whichever way the run ends.
// After a stop held through an update, the last line on standard error says what the flash holds.
int Run(VirtualNotebook& notebook)
{
    int code = 0;
    bool flashLoaded = false;
    bool stopped = false;
    std::string said;
    try {
        notebook.LoadFlashFile();
        flashLoaded = true;
        QuorinMain();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const ProgramWaitsForever&) {
        said = "the program waits forever for the notebook to be switched off";
        code = ExitWaitsForever;
    } catch (const MachinePoweredDown& down) {
        const bool cycle = down.kind == PowerDownCycle;
        if (down.kind == PowerDownLost) {
            said = "the notebook lost its power (power_lost_at_bank): the flash file keeps what it held then";
            code = ExitPowerLost;
        } else {
            said = cycle ? "the firmware cycled the notebook's power" : "the firmware switched the notebook off";
            code = cycle ? ExitPowerCycle : ExitPowerOff;
        }
    } catch (const MachineFault& fault) {
        said = "the virtual notebook stopped the program: " + fault.what;
        code = ExitFault;
    } catch (const TerminalStop& stop) {
        said = std::string("stopped by ") + SignalName(stop.signal) +
               (TerminalStopHeld() != 0 ? " once the update had ended" : "");
        code = ExitSignalBase + stop.signal;
        stopped = true;
    }
    // A stop typed from here on changes nothing: the run is over, and the flash file is saved whole.
    sigset_t stops;
    sigemptyset(&stops);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&stops, signal);
    sigprocmask(SIG_BLOCK, &stops, nullptr);
    std::string saveFault;
    try {
        if (flashLoaded) {
            notebook.SaveFlashFile();
            notebook.DumpScreenAtEnd();
        }
    } catch (const MachineFault& fault) {
        saveFault = fault.what;
        code = ExitFault;
    }
    const int held = TerminalStopHeld();
    if (held != 0) TerminalShowLastScreen();
    // The terminal is given back before anything is said on it.
    RestoreTerminal();
    if (said.empty() && held != 0)
        said = SignalName(held) + std::string(" came during the update: Quorin finished it and ended");
    if (!said.empty()) std::fprintf(stderr, "quorin: %s\n", said.c_str());
    if (!saveFault.empty()) std::fprintf(stderr, "quorin: %s\n", saveFault.c_str());
    if (held != 0 && flashLoaded && saveFault.empty()) {
        std::string name;
        const FlashJudgement judgement = JudgeFlashAfterRun(notebook, name);
        std::fprintf(stderr, "quorin: %s\n", DescribeFlash(judgement, name).c_str());
        if (stopped && judgement.holds == FlashHolds::Neither) code = ExitStoppedNotWhole;
    }
    return code;
}

// Without a terminal, a key the program waits for comes from the profile.
void ExplainMissingKey()
{
    const std::vector<LogEntry>& log = Notebook().Log();
    if (log.empty() || log.back().kind != LogKeyboard || log.back().b != LogKeyNone) return;
    std::fprintf(stderr,
                 "quorin: Quorin waited for a key; this build reads keys only from the profile: add a keys line\n"
                 "  to it, such as keys = \"secret\" Enter (a setup password), F10 (go on after a warning) or Esc\n");
}

int ShowHelp(const MachineProfile& profile)
{
    std::fputs(HostUsage, stdout);
    std::fflush(stdout);
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), {"/?"});
    Run(Notebook());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    bool showLog = false;
    bool help = false;
    uint32_t paceMs = 0;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--machine=", 0) == 0) {
            std::string error;
            if (!LoadProfileFile(argument.substr(10), profile, error)) {
                std::fprintf(stderr, "quorin: %s\n", error.c_str());
                return ExitBadUsage;
            }
        } else if (argument == "--log") {
            showLog = true;
        } else if (argument.rfind("--pace=", 0) == 0) {
            const std::string value = argument.substr(7);
            if (value.empty() || value.size() > 4 || value.find_first_not_of("0123456789") != std::string::npos) {
                std::fprintf(stderr, "quorin: --pace takes milliseconds a bank, 0 to 9999: --pace=MS\n");
                return ExitBadUsage;
            }
            paceMs = uint32_t(std::stoul(value));
        } else if (argument == "--help") {
            help = true;
        } else if (argument == "--machine") {
            std::fprintf(stderr, "quorin: --machine takes the profile joined by '=': --machine=FILE\n");
            return ExitBadUsage;
        } else if (argument.rfind("--", 0) == 0 && argument.find('=') != std::string::npos) {
            std::fprintf(stderr,
                         "quorin: unknown option %s; the options are --machine=FILE, --log, --pace=MS and --help\n",
                         argument.c_str());
            return ExitBadUsage;
        } else {
            arguments.push_back(argument);
        }
    }
    if (help) return ShowHelp(profile);
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), arguments);
    Notebook().SetWritePace(paceMs);
    // The one place the host's environment reaches the notebook's: as a batch file's SET would.
    if (const char* record = std::getenv(RunRecordVariable)) Notebook().SetEnvironment(RunRecordVariable, record);
    const TerminalSession terminal(Notebook());
    const int code = Run(Notebook());
    if (code == ExitFault && !terminal.Attached()) ExplainMissingKey();
    if (showLog) {
        std::fprintf(stderr, "virtual notebook call log:\n");
        PrintLog();
    }
    return code;
}
