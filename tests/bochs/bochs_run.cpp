// Each run gets its own temporary folder (floppy image, bochsrc, log) and its own Xvfb, so runs may go
// in parallel with other X tests.
#include "bochs_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/support/run_folder.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

const size_t FloppyBytes = 1474560;

// Models of Bochs's own whose CPUID says GenuineIntel and AuthenticAMD; both have the time-stamp
// counter FWSIM.COM times its handlers with.
const char* ModelOf(BochsCpu cpu)
{
    switch (cpu) {
    case BochsCpu::Intel: return "pentium";
    case BochsCpu::Amd: return "amd_k6_2_chomper";
    }
    return "";
}

// Emulated time follows the instruction count alone (sync=none, 4 million a second), so the timer
// channels and the BIOS tick agree whatever the host's load. 64 MB holds the work areas.
std::string Config(const fs::path& folder, const std::string& romImage, BochsCpu cpu)
{
    std::ostringstream rc;
    rc << "megs: 64\n"
       << "romimage: file=\"" << romImage << "\", options=fastboot\n"
       << "vgaromimage: file=/usr/share/vgabios/vgabios.bin\n"
       << "floppya: 1_44=\"" << (folder / "floppy.img").string() << "\", status=inserted\n"
       << "boot: floppy\n"
       << "floppy_bootsig_check: disabled=0\n"
       << "display_library: x\n"
       << "log: \"" << (folder / "bochs.log").string() << "\"\n"
       << "port_e9_hack: enabled=1\n"
       << "clock: sync=none, time0=946681200\n"
       << "cpu: model=" << ModelOf(cpu) << ", count=1, ips=4000000\n"
       << "mouse: enabled=0\n"
       << "speaker: enabled=0\n"
       << "panic: action=fatal\n"
       << "error: action=report\n"
       << "info: action=report\n"
       << "debug: action=ignore\n";
    return rc.str();
}

void Stop(pid_t pid, int signal)
{
    int status;
    kill(pid, signal);
    waitpid(pid, &status, 0);
}

pid_t Spawn(const std::vector<std::string>& arguments, posix_spawn_file_actions_t& actions,
            const std::vector<std::string>& environment)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        throw std::runtime_error("cannot start " + arguments[0] + " (is it installed?)");
    return pid;
}

std::vector<std::string> Environment()
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string(*entry).rfind("DISPLAY=", 0) != 0) environment.push_back(*entry);
    }
    return environment;
}

// An Xvfb of its own: it picks a free display and writes the number to the pipe.
struct PrivateX {
    pid_t pid = 0;
    std::string display;

    explicit PrivateX(const fs::path& log)
    {
        int ends[2];
        if (pipe(ends) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        // The read end may itself be descriptor 3: closed first, it cannot close the write end's copy.
        posix_spawn_file_actions_addclose(&actions, ends[0]);
        posix_spawn_file_actions_adddup2(&actions, ends[1], 3);
        pid = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "800x600x24", "-nolisten", "tcp"}, actions,
                    Environment());
        posix_spawn_file_actions_destroy(&actions);
        close(ends[1]);
        // Xvfb writes the number, then a newline: a pipe closed before the newline makes it quit.
        std::string number;
        pollfd ready = {ends[0], POLLIN, 0};
        char c;
        while (number.find('\n') == std::string::npos && poll(&ready, 1, 20000) == 1 && read(ends[0], &c, 1) == 1)
            number += c;
        close(ends[0]);
        if (number.find('\n') == std::string::npos) {
            Stop(pid, SIGKILL);
            throw std::runtime_error("Xvfb did not start: " + ReadWhole(log));
        }
        display = ":" + number.substr(0, number.find('\n'));
    }
    ~PrivateX() { Stop(pid, SIGTERM); }
};

}  // namespace

BochsResult RunInBochs(const BochsJob& job)
{
    std::string image = ReadWhole(job.bootImage);
    if (image.empty() || image.size() > FloppyBytes) throw std::runtime_error("bad boot image " + job.bootImage);
    image.resize(FloppyBytes, '\0');

    const fs::path folder = MakeRunFolder("quorin-bochs");
    WriteWhole(folder / "floppy.img", image);
    WriteWhole(folder / "bochsrc", Config(folder, job.romImage, job.cpu));
    // The debugger built into Debian's Bochs: continue at once. Should it stop again (a triple fault
    // resets the machine), it reads standard input, /dev/null, and Bochs ends.
    WriteWhole(folder / "commands", "c\n");
    const fs::path output = folder / "stdout.txt";
    const fs::path errors = folder / "stderr.txt";

    BochsResult result;
    {
        PrivateX x(folder / "xvfb.log");
        std::vector<std::string> environment = Environment();
        environment.push_back("DISPLAY=" + x.display);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid =
            Spawn({"bochs", "-q", "-f", (folder / "bochsrc").string(), "-rc", (folder / "commands").string()}, actions,
                  environment);
        posix_spawn_file_actions_destroy(&actions);

        const auto deadline = start + std::chrono::seconds(job.timeoutSeconds);
        int status;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            result.timedOut = std::chrono::steady_clock::now() >= deadline;
            if (result.timedOut) {
                Stop(pid, SIGKILL);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    result.output = ReadWhole(output);
    result.log = ReadWhole(folder / "bochs.log") + ReadWhole(errors) + ReadWhole(folder / "xvfb.log");
    fs::remove_all(folder);
    return result;
}
