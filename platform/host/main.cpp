// The host build's program: Quorin on a virtual notebook described by a machine profile.
// quorin [--machine=FILE] [--log] [Quorin's own arguments]
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/log_text.h"
#include "platform/host/profile_file.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

namespace {

void PrintLog()
{
    for (const std::string& line : DescribeLog(Notebook().Log())) std::fprintf(stderr, "  %s\n", line.c_str());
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
    int code = 0;
    try {
        QuorinMain();
    } catch (const ProgramExit& exit) {
        code = exit.code;
    } catch (const MachineFault& fault) {
        std::fprintf(stderr, "quorin: the virtual notebook stopped the program: %s\n", fault.what.c_str());
        code = 99;
    }
    if (showLog) {
        std::fprintf(stderr, "virtual notebook call log:\n");
        PrintLog();
    }
    return code;
}
