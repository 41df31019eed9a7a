// Appending to a file: open for writing or create, seek to the end, write, close.
#include "platform/dos/dos_resident.h"
#include "platform/platform.h"

bool DosAppendToFile(const char* name, const void* bytes, uint16_t count)
{
    int16_t handle = DosOpenForWriting(name);
    if (handle < 0) handle = DosCreateFile(name);
    if (handle < 0) return false;
    uint32_t size = 0;
    const bool written = DosSeekEnd(handle, size) && DosWriteFile(handle, bytes, count);
    DosCloseFile(handle);
    return written;
}
