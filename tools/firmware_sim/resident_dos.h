// The DOS services the resident simulator needs beyond the program's binding: writing files, the
// current PSP, the InDOS flag, interrupt vectors and staying resident.
#pragma once

#include <stdint.h>

int16_t DosCreateFile(const char* path);
int16_t DosOpenForWriting(const char* path);
bool DosWriteFile(int16_t handle, const void* bytes, uint16_t count);
// Moves to the end; false on failure.
bool DosSeekEnd(int16_t handle, uint32_t& size);

// File handles belong to the current PSP: the simulator switches to its own around its file work.
uint16_t DosCurrentPsp();
void DosSetPsp(uint16_t segment);
// Linear address of DOS's InDOS byte: DOS may be called only while it holds 0.
uint32_t DosInDosFlag();

// "C:\DIR\" for the current drive and folder, so files keep their place whatever the folder later.
void DosCurrentFolder(char (&path)[80]);

uint32_t DosGetVector(uint8_t vector);  // segment << 16 | offset
void DosSetVector(uint8_t vector, void (*handler)());

// Gives back the environment block and the standard handles, then ends keeping `paragraphs`.
[[noreturn]] void DosStayResident(uint16_t paragraphs);
