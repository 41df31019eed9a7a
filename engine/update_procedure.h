// The update skeleton shared by the batch and the interactive variant: begin, up to three
// attempts of programming and checking, recovery. The variants report and end it their own way.
#pragma once

#include <stdint.h>

enum UpdatePass : uint8_t { PassUpdating, PassBuffering, PassRecovering };

// Where a variant shows progress; a null entry shows nothing. Filled by name, never by position.
struct UpdateReport {
    void (*bankStarting)(UpdatePass pass, uint16_t bank) = nullptr;
    void (*bankDone)(uint16_t bank, uint16_t banks) = nullptr;
    void (*attemptStarting)() = nullptr;
    void (*secondPassStarting)() = nullptr;
    void (*firstPassWriteFailed)() = nullptr;
    void (*verificationFailed)() = nullptr;
    void (*refusedAsOlder)() = nullptr;
    void (*secondPassFailed)() = nullptr;
    void (*recoveryStarting)() = nullptr;
    // After the recovery's read-back: whether the flash holds the saved contents again.
    void (*recoveryEnded)(bool restored) = nullptr;
};

enum ProgrammingOutcome : uint8_t {
    ProgrammingSucceeded,
    ProgrammingRefusedAsOlder,           // the firmware refused the image before anything was programmed
    ProgrammingRefusedAsOlderRecovered,  // refused after banks were programmed: saved contents written back
    ProgrammingMailboxRefused,           // the buffered image was not accepted; nothing was programmed
    ProgrammingSecondPassFailed,         // a bank could not be programmed: saved contents written back
    ProgrammingAttemptsFailed,           // three attempts failed: saved contents written back
    ProgrammingBufferingFailed,          // the mailbox never took the image whole; nothing was programmed
};

// After an outcome that wrote the saved contents back: whether the read-back found them whole.
extern bool OriginalRestored;
// The attempts of the last programming that wrote to the flash (a bank programmed, or a mailbox's
// second pass begun), and why its last failed attempt failed.
enum AttemptFailure : uint8_t { AttemptWriteFailed, AttemptVerifyFailed };
extern uint8_t AttemptsWritten;
extern AttemptFailure LastAttemptFailure;

// From the flash begin call to the outcome; the flash end call is the variant's.
ProgrammingOutcome ProgramImage(const UpdateReport& report);
// Reads the flash back and compares it with NewImageArea where the regions ask for it.
bool VerifyFlash();
// Whether bank n holds the same bytes at `area` as at `reference`.
bool BankMatches(uint32_t area, uint32_t reference, uint16_t bank);
