// Belvane's application object.
#pragma once

#include "framework/application.h"

class LauncherApp : public Application {
public:
    BOOL InitInstance() override;
};
