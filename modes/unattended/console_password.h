// The batch update's password step on the console.
#pragma once

// Verifies what the buffer holds, else asks up to three times. False: refused.
bool EnsureSetupPasswordOnConsole();
