// The host build's program: Quorin on a virtual notebook described by a machine profile.
// quorin [--machine=FILE] [--log] [Quorin's own arguments]
// Exit code: the program's own, or 99 the notebook stopped it (a fault), 98 it waits forever for
// the switch-off, 97 the firmware switched the notebook off, 96 the firmware cycled its power.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/profile_file.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

namespace {

enum : int { ExitPowerCycle = 96, ExitPowerOff = 97, ExitWaitsForever = 98, ExitFault = 99 };

void PrintLog()
{
    for (const LogEntry& entry : Notebook().Log())
        std::fprintf(stderr, "  %8u ms  %s\n", entry.ms, DescribeLogEntry(entry).c_str());
}

// Runs the program; the flash file is saved whichever way the run ends.
int Run(VirtualNotebook& notebook)
{
    int code = 0;
    bool flashLoaded = false;
    try {
        notebook.LoadFlashFile();
        flashLoaded = true;
        QuorinMain();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const ProgramWaitsForever&) {
        std::fprintf(stderr, "quorin: the program waits forever for the notebook to be switched off\n");
        code = ExitWaitsForever;
    } catch (const MachinePoweredDown& down) {
        const bool cycle = down.kind == PowerDownCycle;
        std::fprintf(stderr, "quorin: the firmware %s\n",
                     cycle ? "cycled the notebook's power" : "switched the notebook off");
        code = cycle ? ExitPowerCycle : ExitPowerOff;
    } catch (const MachineFault& fault) {
        std::fprintf(stderr, "quorin: the virtual notebook stopped the program: %s\n", fault.what.c_str());
        code = ExitFault;
    }
    try {
        if (flashLoaded) notebook.SaveFlashFile();
    } catch (const MachineFault& fault) {
        std::fprintf(stderr, "quorin: %s\n", fault.what.c_str());
        code = ExitFault;
    }
    return code;
}

}  // namespace

int main(int argc, char** argv)
{
    MachineProfile profile;
    SetDefaultProfile(profile);
    bool showLog = false;
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--machine=", 0) == 0) {
            std::string error;
            if (!LoadProfileFile(argument.substr(10), profile, error)) {
                std::fprintf(stderr, "quorin: %s\n", error.c_str());
                return 2;
            }
        } else if (argument == "--log") {
            showLog = true;
        } else {
            arguments.push_back(argument);
        }
    }
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), arguments);
    const int code = Run(Notebook());
    if (showLog) {
        std::fprintf(stderr, "virtual notebook call log:\n");
        PrintLog();
    }
    return code;
}
