// The update skeleton shared by the batch and the interactive variant: begin, up to three
// attempts of programming and checking, recovery. The variants report and end it their own way.
#pragma once

#include <stdint.h>

enum UpdatePass : uint8_t { PassUpdating, PassBuffering, PassRecovering };

// Where a variant shows progress; a null entry shows nothing.
struct UpdateReport {
    void (*bankStarting)(UpdatePass pass, uint16_t bank);
    void (*bankDone)(uint16_t bank, uint16_t banks);
    void (*attemptStarting)();
    void (*secondPassStarting)();
    void (*firstPassWriteFailed)();
    void (*verificationFailed)();
    void (*refusedAsOlder)();
    void (*recoveryStarting)();
    void (*recoveryWriteFailed)();
};

enum ProgrammingOutcome : uint8_t {
    ProgrammingSucceeded,
    ProgrammingRefusedAsOlder,           // the firmware refused the image before anything was programmed
    ProgrammingRefusedAsOlderRecovered,  // refused after banks were programmed: saved contents written back
    ProgrammingMailboxRefused,           // the buffered image was not accepted
    ProgrammingSecondPassFailed,
    ProgrammingAttemptsFailed,           // three attempts failed; the block path wrote the saved contents back
};

// From the flash begin call to the outcome; the flash end call is the variant's.
ProgrammingOutcome ProgramImage(const UpdateReport& report);
// Reads the flash back and compares it with NewImageArea where the regions ask for it.
bool VerifyFlash();
