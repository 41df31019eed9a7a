// FLOOR.COM, for scripts/bench: the least moving an image costs in DOSBox. The file goes through DOS
// in 64 KB pieces into conventional memory, each piece to extended memory in one string instruction,
// then the whole image once more bank by bank, as the flash takes it.
//   FLOOR FILE      exit code 0, or 1 with the reason
#include "platform/platform.h"

namespace {

enum : uint32_t {
    PieceSize = 0x10000,
    BankSize = 0x1000,
    ImageArea = 0x01600000,  // where QUORIN.COM stages the image
    BankArea = 0x01900000,
    ImageLimit = BankArea - ImageArea,
};
enum : uint16_t { ReadSize = 0x8000 };  // a DOS read moves at most 64 KB - 1 bytes

[[noreturn]] void Fail(const char* reason)
{
    uint16_t length = 0;
    while (reason[length] != '\0') ++length;
    DosWriteStdout("FLOOR: ", 7);
    DosWriteStdout(reason, length);
    DosWriteStdout("\r\n", 2);
    DosExit(1);
}

// Bytes read into extended memory from ImageArea on.
uint32_t ReadImage(int16_t file, uint32_t buffer)
{
    uint32_t length = 0;
    for (bool more = true; more;) {
        uint32_t piece = 0;
        while (piece < PieceSize) {
            const int32_t read = DosReadFileToLinear(file, buffer + piece, ReadSize);
            if (read < 0) Fail("cannot read the file");
            piece += uint32_t(read);
            if (read < ReadSize) break;
        }
        more = piece == PieceSize;
        if (length + piece > ImageLimit) Fail("the file is larger than 3 MB");
        CopyPhysical(ImageArea + length, buffer, piece);
        length += piece;
    }
    return length;
}

}  // namespace

void QuorinMain()
{
    if (DosArgumentCount() != 1) Fail("usage: FLOOR FILE");
    const int16_t file = DosOpenFile(DosArgument(0));
    if (file < 0) Fail("cannot open the file");
    const uint16_t segment = DosAllocate(PieceSize);
    if (segment == 0) Fail("no 64 KB of conventional memory");
    SetFlatMode(true);
    const uint32_t length = ReadImage(file, LinearOfSegment(segment));
    for (uint32_t offset = 0; offset < length; offset += BankSize) {
        const uint32_t left = length - offset;
        CopyPhysical(BankArea + offset, ImageArea + offset, left < BankSize ? left : BankSize);
    }
    SetFlatMode(false);
    DosCloseFile(file);
    DosFree(segment);
    DosExit(0);
}
