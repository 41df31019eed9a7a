// The password file named by /P, read at start-up.
#pragma once

// Reads and verifies the file; ends the program when it cannot be used.
void LoadPasswordFile();
