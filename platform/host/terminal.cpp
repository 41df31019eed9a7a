// The terminal front end: raw keyboard input, the notebook's page in the alternate screen, and the
// terminal given back on every way out (normal end, exceptions, stop and fatal signals, exit()).
#include "platform/host/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host/terminal_keys.h"
#include "platform/host/terminal_screen.h"

namespace {

enum : int { InputFd = 0, OutputFd = 1 };
enum : uint8_t { ReadKeyWaiting = 0x10, KeyStatus = 0x11, SelectPage = 0x05, Teletype = 0x0E };
// How long the rest of an escape sequence may take before a lone ESC counts as the Esc key.
enum : int { EscapeWaitMs = 50 };
// A loop that polls for a key (the alarm) waits for typing as long as the notebook's clock moved
// since its last poll, within these bounds: its delays cost no real time on the notebook.
enum : uint32_t { PollWaitFloorMs = 10, PollWaitCeilingMs = 1000 };
// How often typing is looked for while the program works.
enum : int { TypingLookMs = 10 };

// Over the status line while a stop waits for the flash to be written: all that is known then.
const char StopHeldNotice[] = " Stopping once the flash is written ";
enum : uint8_t { StopHeldAttribute = 0x4F };
// How long the program's last screen stays after a held stop, so that its result can be read.
enum : int { LastScreenMs = 1500 };

// Alternate screen, no line wrap at the right edge, cleared in the default colours; and back.
const char EnterScreen[] = "\x1B[0m\x1B[?1049h\x1B[?7l\x1B[2J";
const char LeaveScreen[] = "\x1B[0m\x1B[?7h\x1B[?25h\x1B[?1049l";

enum : size_t { HandledCount = 9 };  // the signals of HandledSignals

struct Terminal {
    bool attached = false;
    termios saved = {};
    struct sigaction savedActions[HandledCount] = {};
    bool screenOn = false;  // the alternate screen shows the notebook's page
    bool fullRedraw = false;
    TerminalColours colours = Colours16;
    TerminalScreen shown = {};  // on the terminal; before the first drawing, the screen as the run began
    uint16_t bells = 0;
    std::string typed;  // bytes typed and not yet made keys
    bool inputEnded = false;
    bool lastPollEmpty = false;
    uint32_t lastPollMs = 0;
    std::chrono::steady_clock::time_point lastTypingLook = {};
    uint32_t flashWritesAtWait = 0;  // the notebook's flash writes when the program last waited for a key
    bool stopHeld = false;           // a stop came while the flash was being written: the notice shows
};

Terminal Term;
// What the signal handlers may look at.
volatile sig_atomic_t StopSignal = 0;
volatile sig_atomic_t Resized = 0;
volatile sig_atomic_t ScreenOnForHandlers = 0;
volatile sig_atomic_t AttachedForHandlers = 0;
volatile sig_atomic_t FlashAtRiskForHandlers = 0;
volatile sig_atomic_t StopHeldForHandlers = 0;

void WriteOut(const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t written = write(OutputFd, bytes, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // a terminal that went away takes no more
        bytes += written;
        size -= size_t(written);
    }
}

void WriteOut(const std::string& text) { WriteOut(text.data(), text.size()); }

// Async-signal-safe: termios and write only.
void RestoreFromHandler()
{
    if (AttachedForHandlers == 0) return;
    if (ScreenOnForHandlers != 0) WriteOut(LeaveScreen, sizeof LeaveScreen - 1);
    tcsetattr(InputFd, TCSANOW, &Term.saved);
}

[[noreturn]] void DieOf(int signal)
{
    RestoreFromHandler();
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    sigaction(signal, &standard, nullptr);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    raise(signal);
    _exit(128 + signal);
}

// The first stop signal lets the run end at the program's next call once the flash is whole (the
// flash file is saved); a second one ends the process at once, unless an update is writing the
// flash or a stop is already held for it: then nothing may stop it before the flash file is saved.
void OnStopSignal(int signal)
{
    if (StopSignal == 0) StopSignal = signal;
    else if (FlashAtRiskForHandlers == 0 && StopHeldForHandlers == 0) DieOf(signal);
}

void OnFatalSignal(int signal) { DieOf(signal); }

void OnResize(int) { Resized = 1; }

struct HandledSignal {
    int signal;
    void (*handler)(int);
};

const HandledSignal HandledSignals[HandledCount] = {
    {SIGINT, OnStopSignal},   {SIGTERM, OnStopSignal},  {SIGHUP, OnStopSignal},
    {SIGSEGV, OnFatalSignal}, {SIGBUS, OnFatalSignal},  {SIGFPE, OnFatalSignal},
    {SIGILL, OnFatalSignal},  {SIGABRT, OnFatalSignal}, {SIGWINCH, OnResize},
};

void InstallHandlers()
{
    for (size_t i = 0; i < HandledCount; ++i) {
        struct sigaction action = {};
        action.sa_handler = HandledSignals[i].handler;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;  // no SA_RESTART: a wait for a key wakes up to look at the flags
        sigaction(HandledSignals[i].signal, &action, &Term.savedActions[i]);
    }
}

TerminalScreen ShownScreenOf(const VideoModel& video)
{
    TerminalScreen screen;
    std::memcpy(screen.cells, video.PageCells(video.ShownPage()), sizeof screen.cells);
    screen.cursor = video.ShownCursor();
    screen.backgroundIntensity = video.BackgroundIntensity();
    return screen;
}

// The flash was written since the program last waited for a key: an update is under way, and a
// run that ended now would save a flash that holds neither the old BIOS nor the new one whole.
bool FlashAtRisk(const VirtualNotebook& notebook) { return notebook.FlashWrites() != Term.flashWritesAtWait; }

void PutNotice(TerminalScreen& screen)
{
    uint8_t* row = screen.cells + 2 * ScreenColumns * (ScreenRows - 1);
    for (size_t i = 0; i < ScreenColumns; ++i) {
        row[2 * i] = uint8_t(i < sizeof StopHeldNotice - 1 ? StopHeldNotice[i] : ' ');
        row[2 * i + 1] = StopHeldAttribute;
    }
}

void Render(VirtualNotebook& notebook)
{
    if (Resized != 0) {
        Resized = 0;
        Term.fullRedraw = true;
    }
    TerminalScreen now = ShownScreenOf(notebook.Video());
    if (Term.stopHeld) PutNotice(now);
    std::string out;
    if (!Term.screenOn) {
        // Never drawn on since the run began or the console last wrote: the terminal stays as it is.
        if (SameScreen(now, Term.shown)) return;
        out = EnterScreen + RenderScreen(now, nullptr, Term.colours);
        Term.screenOn = true;
        ScreenOnForHandlers = 1;
    } else if (Term.fullRedraw) {
        out = "\x1B[0m\x1B[2J" + RenderScreen(now, nullptr, Term.colours);
    } else if (!SameScreen(now, Term.shown)) {
        out = RenderScreen(now, &Term.shown, Term.colours);
    }
    Term.fullRedraw = false;
    Term.shown = now;
    WriteOut(out);
}

// Waits up to `waitMs` (-1: for ever) for typing, then takes what came. False when nothing came.
bool ReadTyped(VirtualNotebook& notebook, int waitMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs < 0 ? 0 : waitMs);
    for (;;) {
        int left = waitMs;
        if (waitMs > 0) {
            const auto rest = deadline - std::chrono::steady_clock::now();
            left = int(std::chrono::duration_cast<std::chrono::milliseconds>(rest).count());
            if (left < 0) left = 0;
        }
        pollfd input = {InputFd, POLLIN, 0};
        const int ready = poll(&input, 1, left);
        if (ready < 0 && errno == EINTR) {
            if (StopSignal != 0 && !FlashAtRisk(notebook)) throw TerminalStop{StopSignal};
            if (Resized != 0 && Term.screenOn) Render(notebook);
            continue;
        }
        if (ready <= 0) return false;
        char bytes[256];
        const ssize_t got = read(InputFd, bytes, sizeof bytes);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            Term.inputEnded = true;  // the keyboard BIOS says so when the program waits for a key
            return false;
        }
        Term.typed.append(bytes, size_t(got));
        return true;
    }
}

// Hands the keyboard BIOS the next key typed, waiting up to `waitMs` (-1: for ever) for it. One key
// at a time, as the program asks: a burst of bytes (a paste, keys sent together over a network) is
// not taken for keys typed ahead, which the program's boxes flush away.
bool TypeNextKey(VirtualNotebook& notebook, int waitMs)
{
    for (;;) {
        if (Term.typed.empty()) {
            if (Term.inputEnded || !ReadTyped(notebook, waitMs)) return false;
            continue;
        }
        TerminalKey key = DecodeTerminalKey(Term.typed.data(), Term.typed.size(), false);
        if (key.length == 0) {
            if (ReadTyped(notebook, EscapeWaitMs)) continue;
            key = DecodeTerminalKey(Term.typed.data(), Term.typed.size(), true);
        }
        Term.typed.erase(0, key.length);
        if (key.code != 0) return notebook.Keyboard().TypeKey(key.code);
    }
}

// Keys typed while the program works go into the keyboard buffer as they come, as the keyboard's
// interrupt puts them there, so a box that drops keys typed ahead drops them too. Bytes still
// waiting from a burst the program takes one key at a time keep their place.
void TakeKeysTypedMeanwhile(VirtualNotebook& notebook)
{
    Term.lastTypingLook = std::chrono::steady_clock::now();
    if (!Term.typed.empty() || Term.inputEnded || !ReadTyped(notebook, 0)) return;
    while (!Term.typed.empty()) {
        const TerminalKey key = DecodeTerminalKey(Term.typed.data(), Term.typed.size(), false);
        if (key.length == 0) return;  // the rest of a sequence is on its way
        Term.typed.erase(0, key.length);
        if (key.code != 0) notebook.Keyboard().TypeKey(key.code);  // a full buffer loses it, as on the machine
    }
}

// The program looks for a key and none is there: whatever it wrote to the flash is finished.
void FlashFinished(VirtualNotebook& notebook)
{
    Term.flashWritesAtWait = notebook.FlashWrites();
    FlashAtRiskForHandlers = 0;
}

// A stop ends the run where the program waits for a key, with the screen it waits on: after a stop
// held through an update, the program's own word on how it ended.
void StopAtWait(VirtualNotebook& notebook)
{
    if (StopSignal == 0) return;
    Render(notebook);
    throw TerminalStop{StopSignal};
}

void BeforeReadKey(VirtualNotebook& notebook)
{
    KeyboardModel& keyboard = notebook.Keyboard();
    Term.lastPollEmpty = false;
    if (keyboard.KeysWaiting() > 0) return;
    FlashFinished(notebook);
    StopAtWait(notebook);
    Render(notebook);
    if (keyboard.ScriptedKeysLeft() == 0) TypeNextKey(notebook, -1);
}

// A key goes in only at a poll that follows an empty one: a loop that waits for a key, not the
// last look of a flush.
void BeforeKeyStatus(VirtualNotebook& notebook)
{
    KeyboardModel& keyboard = notebook.Keyboard();
    const uint32_t now = notebook.VirtualMs();
    // A flush must find every key typed before it, as the keyboard's interrupt would have stored it.
    TakeKeysTypedMeanwhile(notebook);
    if (keyboard.KeysWaiting() == 0) {
        FlashFinished(notebook);
        // A held stop waits for a loop that waits for a key, not a flush before the result is drawn.
        if (!Term.stopHeld || Term.lastPollEmpty) StopAtWait(notebook);
    }
    if (keyboard.KeysWaiting() == 0 && keyboard.ScriptedKeysLeft() == 0) {
        Render(notebook);
        if (Term.lastPollEmpty) {
            uint32_t wait = now - Term.lastPollMs;
            wait = wait < PollWaitFloorMs ? PollWaitFloorMs : wait > PollWaitCeilingMs ? PollWaitCeilingMs : wait;
            TypeNextKey(notebook, int(wait));
        }
    }
    Term.lastPollEmpty = keyboard.KeysWaiting() == 0;
    Term.lastPollMs = now;
}

}  // namespace

TerminalSession::TerminalSession(VirtualNotebook& notebook)
{
    const char* term = std::getenv("TERM");
    if (Term.attached || !isatty(InputFd) || !isatty(OutputFd) || term == nullptr || std::strcmp(term, "dumb") == 0) {
        return;
    }
    if (tcgetattr(InputFd, &Term.saved) != 0) return;
    Term.colours = ColoursOf(term, std::getenv("COLORTERM"));
    Term.shown = ShownScreenOf(notebook.Video());
    Term.bells = notebook.Video().Bells();
    Term.flashWritesAtWait = notebook.FlashWrites();
    InstallHandlers();
    Term.attached = true;
    AttachedForHandlers = 1;
    static bool restoreAtExit = false;
    if (!restoreAtExit) restoreAtExit = std::atexit(RestoreTerminal) == 0;
    // Keys one at a time, unechoed; Ctrl+C stays a signal, Ctrl+Z and Ctrl+\ become plain keys.
    termios raw = Term.saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR | ISTRIP));
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    raw.c_cc[VSUSP] = _POSIX_VDISABLE;
    raw.c_cc[VQUIT] = _POSIX_VDISABLE;
    tcsetattr(InputFd, TCSANOW, &raw);
    attached_ = true;
}

TerminalSession::~TerminalSession()
{
    if (attached_) RestoreTerminal();
}

void RestoreTerminal()
{
    if (!Term.attached) return;
    if (Term.screenOn) WriteOut(LeaveScreen, sizeof LeaveScreen - 1);
    Term.screenOn = false;
    ScreenOnForHandlers = 0;
    tcsetattr(InputFd, TCSANOW, &Term.saved);
    AttachedForHandlers = 0;
    Term.attached = false;
    for (size_t i = 0; i < HandledCount; ++i) sigaction(HandledSignals[i].signal, &Term.savedActions[i], nullptr);
}

void TerminalBeforeInterrupt(VirtualNotebook& notebook)
{
    if (!Term.attached) return;
    const bool atRisk = FlashAtRisk(notebook);
    FlashAtRiskForHandlers = atRisk ? 1 : 0;
    if (std::chrono::steady_clock::now() - Term.lastTypingLook >= std::chrono::milliseconds(TypingLookMs))
        TakeKeysTypedMeanwhile(notebook);
    if (StopSignal == 0 || Term.stopHeld) return;
    if (!atRisk) throw TerminalStop{StopSignal};
    Term.stopHeld = true;
    StopHeldForHandlers = 1;
    Render(notebook);
}

int TerminalStopHeld() { return Term.stopHeld ? int(StopSignal) : 0; }

void TerminalShowLastScreen()
{
    if (!Term.attached || !Term.screenOn || StopSignal == SIGHUP) return;
    poll(nullptr, 0, LastScreenMs);
}

void TerminalBeforeKeyboard(VirtualNotebook& notebook, uint8_t function)
{
    if (!Term.attached) return;
    if (function == ReadKeyWaiting) BeforeReadKey(notebook);
    else if (function == KeyStatus) BeforeKeyStatus(notebook);
}

void TerminalAfterVideo(VirtualNotebook& notebook, uint8_t function)
{
    if (!Term.attached) return;
    if (function == SelectPage) Render(notebook);
    if (function == Teletype && notebook.Video().Bells() != Term.bells) {
        Term.bells = notebook.Video().Bells();
        WriteOut("\a", 1);
    }
}

void TerminalBeforeConsoleText()
{
    if (!Term.attached || !Term.screenOn) return;
    WriteOut(LeaveScreen, sizeof LeaveScreen - 1);
    Term.screenOn = false;
    ScreenOnForHandlers = 0;
}
