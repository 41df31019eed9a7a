// The program's state in the one copy of it that the in-process tests share.
#include "tests/support/program_state.h"

#include <stdint.h>

#include <cstring>
#include <memory>

#include "base/messages.h"
#include "base/run_options.h"
#include "base/run_outcome.h"
#include "base/run_trace.h"
#include "engine/compatibility.h"
#include "engine/flash_transfer.h"
#include "engine/image_file.h"
#include "engine/password.h"
#include "engine/platform_query.h"
#include "engine/update_procedure.h"
#include "modes/run_verdict.h"
#include "platform/firmware.h"
#include "platform/host/virtual_notebook.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/layout.h"
#include "tui/menu.h"
#include "tui/screen.h"

namespace {

// A record the program keeps for the whole run, as bytes.
struct Record {
    std::string name;
    void* address;
    size_t size;
};

#define RECORD(variable) (Record{#variable, &(variable), sizeof(variable)})

// Every record the program's headers declare that it writes while running; a new one belongs here.
std::vector<Record> ProgramRecords()
{
    std::vector<Record> records = {
        RECORD(RunOptions),     RECORD(ImageIdentity),   RECORD(TraceListener),     RECORD(FlashNotWhole),
        RECORD(KeyMismatch),    RECORD(OneWay),          RECORD(OlderRefused),      RECORD(OriginalRestored),
        RECORD(PasswordBuffer), RECORD(PasswordLength),  RECORD(BoardId),           RECORD(OnAcPower),
        RECORD(CompareRegion2), RECORD(TransferBuffer),  RECORD(FlashCommandBlock), RECORD(MailboxHeaderRecord),
        RECORD(ImageSize),      RECORD(LastFlashStatus), RECORD(MailboxReply),      RECORD(WritePreStep),
        RECORD(RegionTable),    RECORD(RegionsKnown),    RECORD(MailboxPresent),    RECORD(FirmwareMailbox),
        RECORD(TextAttr),       RECORD(WorkPage),        RECORD(ShownPage),         RECORD(CurrentMenu),
        RECORD(CurrentItem),    RECORD(RunOutcomeState),
    };
    // A layout writes the edges into the box and the rows into its lines.
    const Record boxes[] = {
        RECORD(ReadErrorBox),
        RECORD(ContentErrorBox),
        RECORD(FlashErrorBox),
        RECORD(OlderBiosBox),
        RECORD(UpgradePathBox),
        RECORD(KeyMismatchBox),
        RECORD(OneWayBox),
        RECORD(AntiTheftBox),
        RECORD(InvalidPasswordBox),
        RECORD(PasswordBox),
        RECORD(AcPowerBox),
        RECORD(ProgressBox),
        RECORD(ConfirmBox),
        RECORD(UpdateCompleteBox),
        RECORD(RestartNoticeBox),
        RECORD(PowerOffBox),
        RECORD(HelpBox),
        RECORD(RecoveryFailedBox),
        RECORD(NothingWrittenBox),
        RECORD(OlderRestoredBox),
        RECORD(OlderNotRestoredBox),
        RECORD(SavedBiosUnreadableBox),
        RECORD(FlashUnreadableBox),
    };
    for (const Record& box : boxes) {
        const Dialog& dialog = *static_cast<const Dialog*>(box.address);
        records.push_back(box);
        records.push_back(Record{box.name + " lines", dialog.items, dialog.count * sizeof(DialogItem)});
    }
    return records;
}

#undef RECORD

const uint16_t WritableMessages[] = {MsgProgressPercent, MsgIncompatibleVersion, MsgUpdateFirst};

struct LoadedState {
    std::vector<Record> records = ProgramRecords();
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<std::string> texts;  // of WritableMessages
};

std::unique_ptr<LoadedState> Loaded;

// InitScreen puts the pages, the attribute and the cursors as loaded; it draws through the test's
// notebook, and without one nothing was drawn.
void ResetScreen()
{
    try {
        InitScreen();
    } catch (const MachineFault&) {
    }
}

}  // namespace

void RestoreCatalogueTexts()
{
    SetProgressPercent(WritableMessageText(MsgProgressPercent), 0);
    FillVersionSlot(MsgIncompatibleVersion, "x.xx");
    FillVersionSlot(MsgUpdateFirst, "x.xx");
}

void RememberLoadedState()
{
    Loaded = std::make_unique<LoadedState>();
    for (const Record& record : Loaded->records) {
        const uint8_t* first = static_cast<const uint8_t*>(record.address);
        Loaded->bytes.emplace_back(first, first + record.size);
    }
    for (uint16_t number : WritableMessages) Loaded->texts.push_back(MessageText(number));
}

std::vector<std::string> StateChangedSinceLoad()
{
    if (!Loaded) return {"everything (RememberLoadedState was not called)"};
    std::vector<std::string> changed;
    for (size_t i = 0; i < Loaded->records.size(); ++i) {
        const Record& record = Loaded->records[i];
        if (std::memcmp(record.address, Loaded->bytes[i].data(), record.size) != 0) changed.push_back(record.name);
    }
    for (size_t i = 0; i < Loaded->texts.size(); ++i) {
        if (MessageText(WritableMessages[i]) != Loaded->texts[i])
            changed.push_back("message " + std::to_string(WritableMessages[i]));
    }
    return changed;
}

void RestoreLoadedState()
{
    ResetScreen();
    InstallNotebook(nullptr, {});
    if (Loaded) {
        for (size_t i = 0; i < Loaded->records.size(); ++i)
            std::memcpy(Loaded->records[i].address, Loaded->bytes[i].data(), Loaded->records[i].size);
    }
    RestoreCatalogueTexts();
    ClearStatusText();
}
