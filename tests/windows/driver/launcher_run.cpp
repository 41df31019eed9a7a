// One run of Belvane.exe under observation: its folders, its process in a job, its windows, what it started.
#include "launcher_run.h"

#include <shellapi.h>

#include "expected_dialog.h"

namespace {

constexpr DWORD kPollMs = 50;

std::wstring ScratchFolder()
{
    // Made once, on first use, and shared by all later calls; the process id in the name keeps
    // drivers running at the same time apart.
    static const std::wstring folder = [] {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        std::wstring path = std::wstring(temp) + L"belvane-driver-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(path.c_str(), nullptr);
        return path;
    }();
    return folder;
}

// Polls until found() gives a value or the wait is over.
template <class Find>
auto PollFor(DWORD waitMs, Find found) -> decltype(found())
{
    // The first try comes before any sleep, so a wait of 0 still looks once. After the deadline
    // one last try is made, and its empty value (null, false) is what the caller gets on a
    // timeout.
    const ULONGLONG end = GetTickCount64() + waitMs;
    for (;;) {
        if (auto result = found()) return result;
        if (GetTickCount64() >= end) return found();
        Sleep(kPollMs);
    }
}

// EnumWindows passes its callback a single LPARAM, so this carries the process id in and the
// windows found out.
struct WindowSearch {
    DWORD processId;
    std::vector<HWND> windows;
};

std::vector<HWND> TopLevelWindowsOf(DWORD processId)
{
    WindowSearch search{processId, {}};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto* s = reinterpret_cast<WindowSearch*>(context);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner == s->processId) s->windows.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.windows;
}

// #32770 is the system's class for dialogs, message boxes included, so the title has to tell them
// apart. except leaves out the launcher dialog when a box is wanted; null leaves out nothing.
HWND FindDialogBox(DWORD processId, const std::wstring& title, HWND except)
{
    for (HWND window : TopLevelWindowsOf(processId))
        if (window != except && IsWindowVisible(window) && ClassNameOf(window) == L"#32770" && TextOf(window) == title)
            return window;
    return nullptr;
}

}  // namespace

std::wstring BuildFolder()
{
    std::wstring path(32768, L'\0');
    // Cuts the buffer to the length returned, as the unused zeros would otherwise stay part of the
    // string.
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path.substr(0, path.find_last_of(L'\\'));
}

std::wstring NewFolder(const std::wstring& name)
{
    // The path is returned even if the folder already exists, with its old contents, so each case
    // needs a name of its own.
    const std::wstring path = ScratchFolder() + L"\\" + name;
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

void CopyPrograms(const std::wstring& folder, const std::vector<std::wstring>& programs)
{
    for (const std::wstring& program : programs)
        CopyFileW((BuildFolder() + L"\\" + program).c_str(), (folder + L"\\" + program).c_str(), FALSE);
}

bool RecordExists(const std::wstring& folder, const wchar_t* recordName)
{
    return GetFileAttributesW((folder + L"\\" + recordName).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::optional<std::vector<std::wstring>> WaitForRecord(const std::wstring& folder, const wchar_t* recordName,
                                                       DWORD waitMs)
{
    if (!PollFor(waitMs, [&] { return RecordExists(folder, recordName); })) return std::nullopt;
    const HANDLE file = CreateFileW((folder + L"\\" + recordName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    // The record is read as raw wide characters: a file of 40 bytes gives 20.
    std::wstring commandLine(GetFileSize(file, nullptr) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    ReadFile(file, commandLine.data(), static_cast<DWORD>(commandLine.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(file);
    int count = 0;
    LPWSTR* words = CommandLineToArgvW(commandLine.c_str(), &count);
    // Skips the first word, the program's name; with a count of 0 the range is empty.
    std::vector<std::wstring> arguments(words + (count > 0 ? 1 : 0), words + count);
    LocalFree(words);
    return arguments;
}

LauncherRun::LauncherRun(const std::wstring& folder, const std::wstring& workingFolder)
{
    job_ = CreateJobObjectW(nullptr, nullptr);
    // Quoted because the folder may contain spaces, and kept in a modifiable string because
    // CreateProcessW may write to its command line.
    std::wstring commandLine = L"\"" + folder + L"\\Belvane.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Suspended until it is in the job: if it ran at once, it could start a tool before the
    // assignment, and that tool would be neither counted nor ended with the run.
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                        workingFolder.c_str(), &startup, &info))
        return;
    AssignProcessToJobObject(job_, info.hProcess);
    ResumeThread(info.hThread);
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    processId_ = info.dwProcessId;
}

LauncherRun::~LauncherRun()
{
    // A run that went wrong must not leave Belvane or a tool behind for the next case.
    TerminateJobObject(job_, 1);
    if (process_) CloseHandle(process_);
    CloseHandle(job_);
}

HWND LauncherRun::WaitForDialog()
{
    return PollFor(kWaitMs, [&] { return FindDialogBox(processId_, kCaption, nullptr); });
}

HWND LauncherRun::WaitForBox(const std::wstring& title, HWND dialog)
{
    return PollFor(kWaitMs, [&] { return FindDialogBox(processId_, title, dialog); });
}

bool LauncherRun::WaitUntilGone(HWND window)
{
    return PollFor(kWaitMs, [&] { return !IsWindow(window); });
}

std::wstring LauncherRun::VisibleWindows() const
{
    std::wstring titles;
    for (HWND window : TopLevelWindowsOf(processId_))
        if (IsWindowVisible(window)) titles += L"[" + TextOf(window) + L"]";
    return titles.empty() ? L"none" : titles;
}

// A wait of 0 asks for the state without blocking; a run that never started counts as not running.
bool LauncherRun::IsRunning() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

std::optional<DWORD> LauncherRun::WaitForExit()
{
    if (!process_ || WaitForSingleObject(process_, kWaitMs) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    return code;
}

DWORD LauncherRun::ProgramsStarted() const
{
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    QueryInformationJobObject(job_, JobObjectBasicAccountingInformation, &accounting, sizeof accounting, nullptr);
    // TotalProcesses includes processes that have already ended, so a tool that finished quickly
    // still counts. Launcher and one tool give 2 - 1 = 1; the test for 0 keeps the unsigned
    // subtraction from wrapping when nothing was started.
    return accounting.TotalProcesses > 0 ? accounting.TotalProcesses - 1 : 0;
}

HWND FocusOf(HWND window)
{
    // GetFocus would see only the calling thread's own windows, hence the query by thread. If it
    // fails, the zeroed structure gives null.
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

std::wstring TextOf(HWND window)
{
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

std::wstring ClassNameOf(HWND window)
{
    wchar_t name[64] = L"";
    GetClassNameW(window, name, 64);
    return name;
}

bool ClickAndWait(HWND button)
{
    DWORD_PTR result = 0;
    // Returns false when the handler has not finished within kWaitMs, which is what a click that
    // opens a message box would run into.
    return SendMessageTimeoutW(button, BM_CLICK, 0, 0, SMTO_NORMAL, kWaitMs, &result) != 0;
}

void Click(HWND button) { PostMessageW(button, BM_CLICK, 0, 0); }

void PressKey(HWND focus, WPARAM key)
{
    PostMessageW(focus, WM_KEYDOWN, key, 1);
    // The top two bits mark a release of a key that was down; the low 1 is the repeat count.
    PostMessageW(focus, WM_KEYUP, key, 0xC0000001);
}
