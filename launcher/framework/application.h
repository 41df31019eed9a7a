// Application object of our small framework: the one global instance and the process entry that runs it.
#pragma once

#include <windows.h>

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The whole program runs here. Returning FALSE ends the application; this layer
    // offers no main message loop because its programs are dialog-based.
    virtual BOOL InitInstance() = 0;

    static Application& Current();
    HINSTANCE ResourceModule() const { return instance_; }

    // Runs the global instance from the process entry point.
    static int Run(HINSTANCE instance);

protected:
    // OLE for the whole process; its failure is not the caller's concern, and a
    // successful start is undone when the application ends.
    void InitOle();

private:
    void EndOle();

    static Application* current_;
    HINSTANCE instance_ = nullptr;
    bool oleStarted_ = false;
};
