// Runs the whole program on a fresh virtual notebook in a child process.
#include "platform/host/run_quorin.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <memory>

#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"

// Starts the running executable again as a child, sends it a profile, directory, arguments and
// environment over one pipe, and rebuilds a QuorinRun from the bytes that return on another.
// RunQuorin is the parent's half; the executable's main must send a start that IsQuorinChild
// recognises to RunQuorinChild. Values cross as raw memory, so each side must read in exactly the
// order and types the other wrote. The child reads its whole request before it runs anything, and
// the parent closes the request pipe before it waits for results.
extern char** environ;

namespace {

// A program that has not ended by then is hung (real waits cost no time on the notebook).
constexpr int RunTimeoutMs = 20000;
constexpr const char* ChildFlag = "--quorin-child";
// The child reads its request on standard input and writes its results here.
constexpr int ResultFd = 3;

// A pipe may take fewer bytes than offered, so the rest is offered again. A transfer cut short
// shows at the other end, where Reader runs out of bytes.
bool WriteAll(int fd, const void* data, size_t size)
{
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = write(fd, p, size);
        if (written <= 0) return false;
        p += written;
        size -= size_t(written);
    }
    return true;
}

// Copies the object's own bytes, so T must hold no pointers or owning members: they would mean
// nothing in the other process.
template <typename T>
void WriteValue(int fd, const T& value)
{
    WriteAll(fd, &value, sizeof value);
}

// The length goes first because text may hold any byte: "ok" travels as a four-byte 2 and then two
// letters.
void WriteText(int fd, const std::string& text)
{
    WriteValue(fd, uint32_t(text.size()));
    WriteAll(fd, text.data(), text.size());
}

// Borrows the bytes, which must outlive it. The position never passes their end, so the
// subtractions below cannot wrap.
struct Reader {
    const std::string& bytes;
    size_t position = 0;

    bool Take(void* out, size_t size)
    {
        // With 10 bytes and position 8, a request for 4 finds 2 left and fails, leaving the
        // position where it was.
        if (bytes.size() - position < size) return false;
        bytes.copy(static_cast<char*>(out), size, position);
        position += size;
        return true;
    }

    template <typename T>
    bool Value(T& out)
    {
        return Take(&out, sizeof out);
    }

    bool Text(std::string& out)
    {
        uint32_t size = 0;
        // Checked before substr, which would quietly return a shorter text.
        if (!Value(size) || bytes.size() - position < size) return false;
        out = bytes.substr(position, size);
        position += size;
        return true;
    }
};

// The notebook dies with the child, so what callers may want to check is copied into one flat
// value, after the run and the final save.
NotebookAfterRun Snapshot(VirtualNotebook& notebook)
{
    MachinePorts& ports = notebook.Ports();
    NotebookAfterRun after = {};
    after.virtualTicks = ports.VirtualTicks();
    after.port92 = ports.Port92();
    after.port61 = ports.Port61();
    after.cmosUpperF1 = ports.CmosUpper(0xF1);
    after.controllerLocation7F3B = ports.ControllerLocation7F3B();
    after.controllerCommandReads = ports.ControllerCommandReads();
    after.blocksInUse = notebook.BlocksInUse();
    after.flatMode = notebook.FlatMode() ? 1 : 0;
    after.flatModeChanges = notebook.FlatModeChanges();
    after.informationCommands = notebook.Firmware().InformationCommands();
    after.cmosResets = notebook.Firmware().CmosResets();
    after.readPasses = notebook.Firmware().ReadPasses();
    after.keysWaiting = notebook.Keyboard().KeysWaiting();
    after.keysUnused = notebook.Keyboard().ScriptedKeysLeft();
    after.videoCalls = notebook.Video().Calls();
    after.bells = notebook.Video().Bells();
    after.firmwareCalls = notebook.Counters().firmwareCalls;
    after.physicalBytes = notebook.Counters().physicalBytes;
    after.firmwareNanoseconds = notebook.Counters().firmwareNanoseconds;
    return after;
}

const char* PowerDownName(PowerDownKind kind)
{
    return kind == PowerDownCycle ? "cycle" : kind == PowerDownOff ? "off" : "lost";
}

// An ending arrives as an exception and sets its own result; when QuorinMain simply returns,
// exited stays 0.
[[noreturn]] void RunChild(int fd, const MachineProfile& profile, const std::vector<std::string>& arguments,
                           const std::string& directory, const DosEnvironment& environment)
{
    std::string output;
    uint8_t exited = 0, exitCode = 0, waiting = 0;
    std::string fault, powerDown;
    InstallNotebook(std::make_unique<VirtualNotebook>(profile), arguments);
    CaptureStdout(&output);
    VirtualNotebook& notebook = Notebook();
    for (const auto& [name, value] : environment) notebook.SetEnvironment(name, value);
    bool flashLoaded = false;
    try {
        // Must come before the flash is loaded, since relative file names resolve against the
        // current directory. A failure is reported like any other machine fault.
        if (!directory.empty() && chdir(directory.c_str()) != 0) throw MachineFault{"cannot enter " + directory};
        notebook.LoadFlashFile();
        flashLoaded = true;
        QuorinMain();
    } catch (const ProgramExit& exit) {
        exited = 1;
        exitCode = exit.code;
    } catch (const ProgramWaitsForever&) {
        waiting = 1;
    } catch (const MachinePoweredDown& down) {
        powerDown = PowerDownName(down.kind);
    } catch (const MachineFault& machineFault) {
        fault = machineFault.what;
    }
    try {
        // Without a completed load, saving could replace the flash file with contents that never
        // came from it.
        if (flashLoaded) {
            notebook.SaveFlashFile();
            notebook.DumpScreenAtEnd();
        }
    } catch (const MachineFault& machineFault) {
        // A fault from the run itself is kept over one from saving, because it came first.
        if (fault.empty()) fault = machineFault.what;
    }
    WriteValue(fd, exited);
    WriteValue(fd, waiting);
    WriteValue(fd, exitCode);
    WriteText(fd, output);
    WriteText(fd, fault);
    WriteText(fd, powerDown);
    WriteValue(fd, uint32_t(notebook.Log().size()));
    for (const LogEntry& entry : notebook.Log()) WriteValue(fd, entry);
    WriteValue(fd, Snapshot(notebook));
    close(fd);
    _exit(0);
}

std::string ReadAll(int fd)
{
    std::string bytes;
    char chunk[4096];
    for (ssize_t got; (got = read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, size_t(got));
    return bytes;
}

void AppendText(std::string& bytes, const std::string& text)
{
    const uint32_t size = uint32_t(text.size());
    bytes.append(reinterpret_cast<const char*>(&size), sizeof size);
    bytes += text;
}

void AppendCount(std::string& bytes, size_t count)
{
    const uint32_t value = uint32_t(count);
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// RunQuorinChild reads these fields in the same order. The arguments {"/?"} take 10 bytes: count
// 1, length 2 and two characters.
std::string EncodeRequest(const MachineProfile& profile, const std::vector<std::string>& arguments,
                          const std::string& directory, const DosEnvironment& environment)
{
    std::string bytes(reinterpret_cast<const char*>(&profile), sizeof profile);
    AppendText(bytes, directory);
    AppendCount(bytes, arguments.size());
    for (const std::string& argument : arguments) AppendText(bytes, argument);
    AppendCount(bytes, environment.size());
    for (const auto& [name, value] : environment) {
        AppendText(bytes, name);
        AppendText(bytes, value);
    }
    return bytes;
}

std::string ReadUntilClosed(int fd, pid_t child, bool& timedOut)
{
    std::string bytes;
    char chunk[65536];
    for (;;) {
        pollfd waiting = {fd, POLLIN, 0};
        // The limit restarts with each chunk, but the child writes nothing until its run is over,
        // so the first wait covers the whole run.
        if (poll(&waiting, 1, RunTimeoutMs) <= 0) {
            kill(child, SIGKILL);
            timedOut = true;
            return bytes;
        }
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got <= 0) return bytes;
        bytes.append(chunk, size_t(got));
    }
}

}  // namespace

QuorinRun RunQuorin(const MachineProfile& profile, const std::vector<std::string>& arguments,
                    const std::string& directory, const DosEnvironment& environment)
{
    QuorinRun run;
    int requestFds[2], pipeFds[2];
    if (pipe(requestFds) != 0 || pipe(pipeFds) != 0) {
        run.fault = "pipe failed";
        return run;
    }
    // Spawned, not forked: the child starts the program afresh at once, and copying a large test
    // process's page tables first would cost more than the run.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Standard input is set first: the request's read end may itself be descriptor 3, which the
    // next action overwrites.
    posix_spawn_file_actions_adddup2(&actions, requestFds[0], 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], ResultFd);
    for (int fd : {requestFds[0], requestFds[1], pipeFds[0], pipeFds[1]}) {
        // The child must not keep the request's write end, or its own read to the end of input
        // would never finish. Descriptors 0 and 3 now carry its two pipes and stay open.
        if (fd != 0 && fd != ResultFd) posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::string name = "quorin-child", flag = ChildFlag;
    char* const argv[] = {name.data(), flag.data(), nullptr};
    pid_t child = 0;
    // Running the same binary makes both sides agree on the layout of the raw values.
    const int failed = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
        for (int fd : {requestFds[0], requestFds[1], pipeFds[0], pipeFds[1]}) close(fd);
        run.fault = "cannot start the program's process";
        return run;
    }
    // While the parent held the result pipe's write end, it would never see the end of the
    // results.
    close(requestFds[0]);
    close(pipeFds[1]);
    const std::string request = EncodeRequest(profile, arguments, directory, environment);
    signal(SIGPIPE, SIG_IGN);  // a child that died early must not take the caller with it
    WriteAll(requestFds[1], request.data(), request.size());
    // This close is the end of input that ReadAll waits for.
    close(requestFds[1]);
    bool timedOut = false;
    const std::string bytes = ReadUntilClosed(pipeFds[0], child, timedOut);
    close(pipeFds[0]);
    int status = 0;
    // Reaps the child, killed or not. The status is kept undecoded: exit code 2 appears as 512 in
    // the fault text.
    waitpid(child, &status, 0);

    Reader reader{bytes};
    uint8_t exited = 0, waiting = 0;
    uint32_t entries = 0;
    // Stops at the first value that is missing, so a child that died midway leaves complete false.
    bool complete = reader.Value(exited) && reader.Value(waiting) && reader.Value(run.exitCode) &&
                    reader.Text(run.output) && reader.Text(run.fault) && reader.Text(run.powerDown) &&
                    reader.Value(entries);
    for (uint32_t i = 0; complete && i < entries; ++i) {
        LogEntry entry;
        complete = reader.Value(entry);
        run.log.push_back(entry);
    }
    complete = complete && reader.Value(run.after);
    run.exited = complete && exited != 0;
    run.waitingForever = complete && waiting != 0;
    // A killed child also leaves incomplete results, so the timeout is tested first to name the
    // real cause.
    if (timedOut) run.fault = "the program did not end";
    else if (!complete) run.fault = "the program's process died (status " + std::to_string(status) + ")";
    return run;
}

bool IsQuorinChild(int argc, char** argv) { return argc == 2 && std::strcmp(argv[1], ChildFlag) == 0; }

// Returns 2 only for a request that ends too early; otherwise RunChild ends the process and
// control never comes back.
int RunQuorinChild()
{
    const std::string request = ReadAll(0);
    Reader reader{request};
    MachineProfile profile;
    std::string directory;
    uint32_t count = 0;
    if (!reader.Value(profile) || !reader.Text(directory) || !reader.Value(count)) return 2;
    std::vector<std::string> arguments(count);
    for (std::string& argument : arguments) {
        if (!reader.Text(argument)) return 2;
    }
    DosEnvironment environment;
    if (!reader.Value(count)) return 2;
    environment.resize(count);
    for (auto& [name, value] : environment) {
        if (!reader.Text(name) || !reader.Text(value)) return 2;
    }
    RunChild(ResultFd, profile, arguments, directory, environment);
}
