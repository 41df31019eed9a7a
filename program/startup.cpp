// Start-up: from program entry to the hand-over to the unattended or the interactive mode.
#include "program/startup.h"

#include "base/console.h"
#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "base/run_trace.h"
#include "engine/exit_cleanup.h"
#include "engine/flash_transfer.h"
#include "engine/machine_identity.h"
#include "engine/platform_query.h"
#include "modes/modes.h"
#include "modes/run_record.h"
#include "platform/board_controller.h"
#include "platform/firmware.h"
#include "platform/platform.h"
#include "platform/timer.h"
#include "program/command_line.h"
#include "program/password_file.h"

namespace {

// Takes the machine from program entry to a known board, allocated buffers and a checked flash
// size, then hands over to a mode. StartUp runs its steps in a fixed order and leaves the results
// in globals such as BoardId, TransferBuffer and ImageSize; a failed check ends the program with
// code 1. QuorinMain then runs the unattended modes if a switch chose one, and goes on to the
// interactive mode if they return.
enum : uint16_t { OldestSupportedBoard = 0x03DC };

enum : uint16_t { CmosUpperIndexPort = 0x72, CmosUpperDataPort = 0x73 };

[[noreturn]] void Refuse(MessageId message, RunReason reason)
{
    PrintMessageLine(message);
    NoteOutcome(OutcomeRefused, reason);
    WriteRunRecord(1);
    DosExit(1);
}

DosBlock AllocateOrRefuse(uint32_t bytes)
{
    DosBlock block = {DosAllocate(bytes)};
    // Segment 0 means the allocation failed, so callers do not have to test the block they get.
    if (block.segment == 0) Refuse(MsgNotEnoughMemory, ReasonNotEnoughMemory);
    return block;
}

// The work areas and the bank loop rely on whole 4 KB banks that fit one work area.
bool UsableImageSize(uint32_t size) { return size != 0 && size % 4096 == 0 && size <= WorkAreaSpacing; }

}  // namespace

void StartUp()
{
    CompareRegion2 = true;
    DosIgnoreBreak();
    DosFailCriticalErrors();
    // Refused before flat mode is set and ExitCleanup registered, so this exit has neither to
    // undo.
    if (InProtectedMode()) Refuse(MsgProtectedMode, ReasonProtectedMode);

    SetFlatMode(true);
    DosAtExit(ExitCleanup);
    // The notebook's name for the record, read only when there will be one.
    if (RunRecordWanted()) ReadMachineIdentity();
    // The index goes out first: it selects the CMOS byte that the data write then sets to 0.
    OutPort8(CmosUpperIndexPort, 0xF1);
    OutPort8(CmosUpperDataPort, 0x00);

    if (!ParseCommandLine()) {
        PrintUsage();
        NoteOutcome(OutcomeRefused, ReasonUsage);
        WriteRunRecord(1);
        DosExit(1);
    }
    BoardId = ReadBoardId();
    NoteLearned(LearnedBoard);
    Trace(TraceBoardRead, 1);
    if (BoardId < OldestSupportedBoard) Refuse(MsgNewerMachinesOnly, ReasonUnsupportedBoard);
    EnableTimerGate();
    PrepareBoardController(BoardId);
    if (RunOptions.passwordFileGiven) LoadPasswordFile();

    TransferBuffer = AllocateOrRefuse(TransferBufferSize);
    QueryPlatform();
    NoteLearned(LearnedPath);
    FlashCommandBlock = AllocateOrRefuse(FlashCommandBlockSize);
    if (MailboxPresent) MailboxHeaderRecord = AllocateOrRefuse(MailboxHeaderRecordSize);

    RequestRomInfo();  // the first answer is not trusted
    if (!RequestRomInfo()) Refuse(MsgNewerMachinesOnly, ReasonNoFlashSize);
    ImageSize = FlashBlockSizeField();
    Trace(TraceFlashSized, 1);
    // Zero and partial banks are refused before a mode can use the size: 6144 leaves 2048 after
    // division by 4096.
    if (!UsableImageSize(ImageSize)) Refuse(MsgNewerMachinesOnly, ReasonNoFlashSize);
    NoteLearned(LearnedFlashSize);
}

void QuorinMain()
{
    StartUp();
    if (RunOptions.mode != RunModeNone) RunUnattendedModes();
    RunInteractiveMode();
}
