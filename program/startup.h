// Start-up, apart from the hand-over, so a dry run takes the same steps.
#pragma once

// From program entry to the hand-over to a mode; a refusal says why and ends the program.
void StartUp();
