// Application object of our small framework: the one global instance and the process entry that runs it.
#include "application.h"

#include <ole2.h>

Application* Application::current_ = nullptr;

Application::Application() { current_ = this; }

Application::~Application() { current_ = nullptr; }

Application& Application::Current() { return *current_; }

void Application::InitOle() { oleStarted_ = SUCCEEDED(OleInitialize(nullptr)); }

void Application::EndOle()
{
    if (oleStarted_) OleUninitialize();
    oleStarted_ = false;
}

int Application::Run(HINSTANCE instance)
{
    Application& app = Current();
    app.instance_ = instance;
    app.InitInstance();
    app.EndOle();
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return Application::Run(instance); }
