// DOS services a resident program needs beyond the seam: writing files, the current PSP, the InDOS
// flag, the current folder and staying resident. The firmware simulator links them; QUORIN.COM links
// them for appending its run record.
#pragma once

#include <stdint.h>

int16_t DosCreateFile(const char* path);
int16_t DosOpenForWriting(const char* path);
bool DosWriteFile(int16_t handle, const void* bytes, uint16_t count);
// Moves to the end; false on failure.
bool DosSeekEnd(int16_t handle, uint32_t& size);

// File handles belong to the current PSP: a resident program switches to its own around its file work.
uint16_t DosCurrentPsp();
void DosSetPsp(uint16_t segment);
// Linear address of DOS's InDOS byte: DOS may be called only while it holds 0.
uint32_t DosInDosFlag();

// "C:\DIR\" for the current drive and folder, so files keep their place whatever the folder later.
void DosCurrentFolder(char (&path)[80]);

// A block of conventional memory at the top (DOS's last fit), or 0: what a resident program gives
// back when it stays resident then joins the free memory above it, instead of leaving a hole below the
// block. DOS's own strategy is put back.
uint16_t DosAllocateHigh(uint32_t bytes);

// Gives back the environment block and the standard handles, then ends keeping `paragraphs`.
[[noreturn]] void DosStayResident(uint16_t paragraphs);
