// One run of Belvane.exe under observation: its folders, its process in a job, its windows, what it started.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

// Generous: the first programs in a fresh Wine prefix start slowly.
inline constexpr DWORD kWaitMs = 60000;

// The folder of the driver, which holds Belvane.exe and the two stand-in tools.
std::wstring BuildFolder();

// A new empty folder below the driver's scratch folder.
std::wstring NewFolder(const std::wstring& name);

// Copies programs from the build folder into folder.
void CopyPrograms(const std::wstring& folder, const std::vector<std::wstring>& programs);

// The command-line arguments a stand-in recorded in folder (program name left out),
// once the record exists; empty when none appeared within the wait.
std::optional<std::vector<std::wstring>> WaitForRecord(const std::wstring& folder, const wchar_t* recordName,
                                                       DWORD waitMs);
bool RecordExists(const std::wstring& folder, const wchar_t* recordName);

class LauncherRun {
public:
    // Starts folder\Belvane.exe with workingFolder as its current directory, inside
    // a job so that every program it starts is counted.
    LauncherRun(const std::wstring& folder, const std::wstring& workingFolder);
    ~LauncherRun();
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;

    bool Started() const { return process_ != nullptr; }

    // The launcher dialog, found by its caption among the process's windows.
    HWND WaitForDialog();
    // Another dialog box of the process with this title, such as a message box.
    HWND WaitForBox(const std::wstring& title, HWND dialog);
    // True once the window is destroyed, false when it outlives the wait.
    bool WaitUntilGone(HWND window);
    // Titles of the process's visible top-level windows, for failure messages.
    std::wstring VisibleWindows() const;

    bool IsRunning() const;
    // The exit code, or nothing when the process did not end within the wait.
    std::optional<DWORD> WaitForExit();
    // Programs started from the launcher process so far (the launcher itself not counted).
    DWORD ProgramsStarted() const;

private:
    HANDLE job_ = nullptr;
    HANDLE process_ = nullptr;
    DWORD processId_ = 0;
};

// The keyboard focus inside the thread that owns window.
HWND FocusOf(HWND window);
std::wstring TextOf(HWND window);
std::wstring ClassNameOf(HWND window);

// Clicks and waits until the click has been handled; for clicks that open no box.
bool ClickAndWait(HWND button);
// Clicks without waiting; for clicks whose handler stays in a message box.
void Click(HWND button);
// Presses a key in the window that has the focus, as the dialog's message loop sees it.
void PressKey(HWND focus, WPARAM key);
