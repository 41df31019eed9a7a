// The person's terminal as the virtual notebook's screen and keyboard. When standard input and
// output are both terminals, the shown video page is drawn there (in the alternate screen, from
// the first time the program draws on it), and keys typed there go into the keyboard BIOS's buffer,
// one each time the program asks for a key, once the profile's key script is used up. Console text
// stays on the terminal's own screen.
#pragma once

#include <stdint.h>

#include "platform/host/virtual_notebook.h"

// Thrown at the program's next BIOS call after Ctrl+C, SIGTERM or SIGHUP, or, when one came while
// an update wrote the flash, where the program next waits for a key: the run ends there.
struct TerminalStop {
    int signal;
};

// Attaches the terminal for its lifetime and restores it when it goes; signal handlers restore
// it too when a signal ends the process. Attaches nothing unless standard input and output are
// terminals (and TERM names one that takes escape sequences).
class TerminalSession {
public:
    explicit TerminalSession(VirtualNotebook& notebook);
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool Attached() const { return attached_; }

private:
    bool attached_ = false;
};

// Leaves the alternate screen, shows the cursor, resets the attributes, gives back the terminal's
// modes and signal handlers. Does nothing when no terminal is attached; may be called again.
void RestoreTerminal();

// Hooks of the host binding; they do nothing without an attached terminal.
// Throws TerminalStop once a stop signal came, unless the flash was written since the program last
// looked for a key: then the stop is held until the program waits for a key again (the update has
// ended, and its result is on the screen), and the status line says so meanwhile. Takes keys typed
// meanwhile into the keyboard buffer.
void TerminalBeforeInterrupt(VirtualNotebook& notebook);
// The stop signal that came during an update and was held; else 0.
int TerminalStopHeld();
// After a held stop, leaves the program's last screen up a moment so that its result can be read
// (not when the terminal hung up).
void TerminalShowLastScreen();
// Draws what changed before the program waits for a key (10h) or finds none (11h), and hands
// over the next key typed.
void TerminalBeforeKeyboard(VirtualNotebook& notebook, uint8_t function);
// Draws at a change of the shown page; rings the terminal's bell for the video BIOS's.
void TerminalAfterVideo(VirtualNotebook& notebook, uint8_t function);
// Console text goes to the terminal's own screen: the notebook's page is put away first.
void TerminalBeforeConsoleText();
