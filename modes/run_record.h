// The run record: when the environment variable QUORINLOG names a file, one line appended to it at
// the end of every run, before the exit or the power-down. Without QUORINLOG nothing happens.
//   Q1,DATE,TIME,BOARD,FLASH_KB,PATH,SWITCHES,IMAGE,RUNNING,NEW,OUTCOME,REASON,ATTEMPTS,EXIT CR LF
#pragma once

#include <stdint.h>

// `exitCode`: the code the run exits with, or would have exited with before a power-down. A record
// that cannot be written costs one console line and nothing else.
void WriteRunRecord(uint8_t exitCode);
