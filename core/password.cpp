// The setup password buffer.
#include "core/password.h"

uint8_t PasswordBuffer[PasswordBufferSize];
uint8_t PasswordLength;
