// The run record: when the environment variable QUORINLOG names a file, one line appended to it at
// the end of every run, before the exit or the power-down. Without QUORINLOG nothing happens.
// Its format: base/run_record_format.h.
#pragma once

#include <stdint.h>

// Whether QUORINLOG names a file: without it the run reads nothing for a record.
bool RunRecordWanted();
// `exitCode`: the code the run exits with, or would have exited with before a power-down. A record
// that cannot be written costs one console line and nothing else.
void WriteRunRecord(uint8_t exitCode);
