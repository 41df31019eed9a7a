// Wine test driver for Belvane: resources, the dialog as it opens, and every way of ending it.
#include <cstdio>
#include <string>

#include "behaviour_cases.h"
#include "check.h"
#include "launcher_run.h"
#include "layout_checks.h"
#include "resource_checks.h"

// Optional argument: where to save a picture of the open dialog.
int wmain(int argc, wchar_t** argv)
{
    CheckResources(BuildFolder() + L"\\Belvane.exe");
    CheckOpenDialog(argc > 1 ? argv[1] : L"");
    CheckBehaviourCases();
    std::printf("%d checks, %d failed\n", ChecksRun(), ChecksFailed());
    return ChecksFailed() == 0 ? 0 : 1;
}
