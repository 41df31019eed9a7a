// The tests' notebooks on Bochs: 256 KB of flash whose running header lies where Bochs's ROM image
// can hold it, and the boot job for a machine the host build ran first.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "bochs_dos.h"
#include "tests/support/update_scenario.h"

// 256 KB of flash, 64 banks, the header at 1F000h: in the first 128 KB, below Bochs's BIOS.
ImageSpec QuarterMegabyte(const std::string& version, uint32_t seed);

// The machine as the host build's run found it: its profile, its flash and image file as they were
// before that run, and the same key script.
BochsDosJob UpdateJob(const UpdateMachine& machine, const UpdateResult& host, const std::string& keys,
                      const std::string& tail, BochsCpu cpu);

// The processor's maker as the host build's profile names it.
std::string VendorOf(BochsCpu cpu);

// What the stand-in saw while QUORIN.COM ran, held against what a real machine does to it: DS and ES
// left at 64 KB limits by some DOS calls and some firmware calls, so that a program that keeps its
// flat limits only by luck fails here too.
testing::AssertionResult LimitsWereDropped(const BochsDosRun& run);
// Every timer interrupt the emulated time held came, and the program called DOS and the firmware with
// interrupts enabled: one that leaves them disabled, as a mode switch may, holds off the BIOS's ticks.
testing::AssertionResult NoTimerTickWasLost(const BochsDosRun& run);
