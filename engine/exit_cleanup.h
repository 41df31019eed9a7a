// The clean-up that runs at every exit of the program.
#pragma once

void ExitCleanup();
