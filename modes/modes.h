// The two roads after start-up; neither returns.
#pragma once

[[noreturn]] void RunUnattendedModes();
[[noreturn]] void RunInteractiveMode();
