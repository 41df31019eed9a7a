// Console output: raw bytes to standard output, so redirection to a file works.
#include "platform/dos/four_register_call.h"
#include "platform/dos/near_pointer.h"
#include "platform/platform.h"

namespace {

enum : uint16_t { WriteToHandle = 0x4000, StandardOutput = 1 };

}  // namespace

// The bank counters write once per bank: the four registers the call takes go straight in.
void DosWriteStdout(const char* bytes, uint16_t count)
{
    CallWithFourRegisters<0x21>(WriteToHandle, StandardOutput, count, NearOffset(bytes));
}
