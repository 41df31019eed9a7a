// Each run gets its own temporary folder (drive C:, home, dosbox.conf), so runs may go in parallel.
#include "dosbox_run.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/run_folder.h"

// RunInDosbox fills a fresh folder with the program, its files, RUN.BAT and dosbox.conf, and
// RunDosbox then starts DOSBox and polls it until it exits, shows a stop text or passes its
// time-out. The program's output and exit code come back through files: the batch redirects the
// one and echoes the other. They are read from the drive folder only once DOSBox has been reaped,
// and the folder is removed after its contents are in the result.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// Upper case matters here: FileOrEmpty looks these names up in a map whose keys went through
// Upper.
const char* const OutputFile = "STDOUT.TXT";
const char* const ExitCodeFile = "EXITCODE.TXT";
const char* const BatchFile = "RUN.BAT";

std::string Upper(std::string text)
{
    // The lambda takes unsigned char because toupper is undefined for the negative values a plain
    // char can hold.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// The shell applies a redirection even behind a false `if`, so every exit code gets its own label.
std::string Batch(const DosboxJob& job, const std::string& programName)
{
    std::ostringstream bat;
    bat << "@echo off\r\n";
    for (const std::string& command : job.before) bat << command << "\r\n";
    bat << programName << (job.arguments.empty() ? "" : " ") << job.arguments << " > " << OutputFile << "\r\n";
    // `if errorlevel N` holds for N and above, so the tests must go downwards: with code 3, the
    // tests for 255 to 4 fail and the one for 3 jumps to rc3.
    for (int code = 255; code >= 1; --code) bat << "if errorlevel " << code << " goto rc" << code << "\r\n";
    bat << "goto rc0\r\n";
    // The `goto end` keeps one label from running into the next, which would overwrite
    // EXITCODE.TXT with a lower code.
    for (int code = 255; code >= 0; --code)
        bat << ":rc" << code << "\r\necho RC " << code << "> " << ExitCodeFile << "\r\ngoto end\r\n";
    bat << ":end\r\n";
    return bat.str();
}

std::string Config(const DosboxJob& job, const fs::path& drive)
{
    std::ostringstream conf;
    conf << "[sdl]\nfullscreen=false\noutput=surface\n"
         << "[dosbox]\nmemsize=63\nmachine=svga_s3\n"
         << "[cpu]\ncore=normal\ncycles=max\n"
         << "[mixer]\nnosound=true\n"
         << "[speaker]\npcspeaker=false\n";
    // A job's lines follow the defaults so that a section opened again can set a key anew, as
    // memsize=16 does over 63. They must stay ahead of [autoexec], whose lines are run as
    // commands.
    for (const std::string& line : job.config) conf << line << "\n";
    // Without `call` control would not come back from the batch file, `exit` would not run and
    // DOSBox would stay open until the time-out.
    conf << "[autoexec]\nmount c \"" << drive.string() << "\"\nc:\ncall " << BatchFile << "\nexit\n";
    return conf.str();
}

// The first of `texts` that the file holds, or "".
std::string StopTextIn(const fs::path& file, const std::vector<std::string>& texts)
{
    // The watched file may not exist until the program creates it; that counts as no match yet.
    if (texts.empty() || !fs::exists(file)) return "";
    const std::string bytes = ReadWhole(file);
    for (const std::string& text : texts) {
        if (bytes.find(text) != std::string::npos) return text;
    }
    return "";
}

// The blocking waitpid reaps the process, so once this returns DOSBox writes no more files. The
// pid must not have been reaped before.
void Kill(pid_t pid)
{
    int status;
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

// Asked to quit, DOSBox closes the files a program left open (its redirected output among them);
// one that does not end within seconds is killed.
void EndDosbox(pid_t pid)
{
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) return Kill(pid);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// With both fields at their defaults DOSBox ended by itself; at most one of them is set.
struct DosboxEnd {
    bool timedOut = false;
    std::string stoppedOn;
};

// Starts DOSBox with SDL's dummy drivers and its console output in `log`; kills it at the time-out
// or once the watched file holds a stop text.
DosboxEnd RunDosbox(const fs::path& config, const fs::path& home, const fs::path& log, const DosboxJob& job,
                    const fs::path& watched)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        // Inherited values are dropped because with a name present twice it is open which one the
        // child sees.
        if (variable.rfind("HOME=", 0) == 0 || variable.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            variable.rfind("SDL_AUDIODRIVER=", 0) == 0)
            continue;
        environment.push_back(variable);
    }
    environment.push_back("HOME=" + home.string());
    environment.push_back("SDL_VIDEODRIVER=dummy");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    // The pointers are taken only after the last push_back: a growing vector moves its strings and
    // would leave them dangling.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    std::string configText = config.string();
    std::vector<char*> argv = {const_cast<char*>("dosbox"), const_cast<char*>("-conf"), configText.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // The actions run in the order they were added, so stdout must already be the log when stderr
    // is made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid;
    // The error number is the return value, not errno. The actions are destroyed before it is
    // tested, so the throw does not leak them.
    int failed = posix_spawnp(&pid, "dosbox", &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) throw std::runtime_error("cannot start dosbox (is it installed?)");

    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(job.timeoutSeconds);
    DosboxEnd end;
    int status;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        end.stoppedOn = StopTextIn(watched, job.stopTexts);
        // A stop text found in the same pass as the deadline wins, and the run does not count as
        // timed out.
        end.timedOut = end.stoppedOn.empty() && std::chrono::steady_clock::now() >= deadline;
        if (end.timedOut) {
            Kill(pid);
            return end;
        }
        if (!end.stoppedOn.empty()) {
            EndDosbox(pid);
            return end;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return end;
}

std::string FileOrEmpty(const std::map<std::string, std::string>& drive, const std::string& name)
{
    auto found = drive.find(name);
    return found == drive.end() ? std::string() : found->second;
}

// "RC 3" gives 3. An empty text, as from a run ended before the batch wrote its code, gives -1.
int ParseExitCode(const std::string& text)
{
    std::istringstream in(text);
    std::string tag;
    int code;
    if (in >> tag >> code && tag == "RC") return code;
    return -1;
}

}  // namespace

DosboxResult RunInDosbox(const DosboxJob& job)
{
    // Only `drive` is mounted as C:, so the configuration and DOSBox's log, which lie beside it,
    // do not turn up in result.drive.
    fs::path folder = MakeRunFolder("quorin-dosbox");
    fs::path drive = folder / "drive";
    fs::path home = folder / "home";
    fs::create_directories(drive);
    fs::create_directories(home);

    std::string programName = Upper(fs::path(job.program).filename().string());
    fs::copy_file(job.program, drive / programName);
    for (const DosFile& file : job.files) WriteWhole(drive / Upper(file.name), file.bytes);
    WriteWhole(drive / BatchFile, Batch(job, programName));
    WriteWhole(folder / "dosbox.conf", Config(job, drive));

    DosboxResult result;
    const DosboxEnd end =
        RunDosbox(folder / "dosbox.conf", home, folder / "dosbox.log", job, drive / Upper(job.watchFile));
    result.timedOut = end.timedOut;
    result.stoppedOn = end.stoppedOn;
    result.log = ReadWhole(folder / "dosbox.log");
    for (const fs::directory_entry& entry : fs::directory_iterator(drive)) {
        if (entry.is_regular_file()) result.drive[Upper(entry.path().filename().string())] = ReadWhole(entry.path());
    }
    result.output = FileOrEmpty(result.drive, OutputFile);
    result.exitCode = ParseExitCode(FileOrEmpty(result.drive, ExitCodeFile));
    fs::remove_all(folder);
    return result;
}
