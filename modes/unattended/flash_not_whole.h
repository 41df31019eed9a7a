// What a failed recovery leaves for the end of the run.
#pragma once

// Set when the original could not be read back whole after a failed update: a machine switched off
// now may not start again, so the run returns to DOS, whatever /C or /! asked.
extern bool FlashNotWhole;
