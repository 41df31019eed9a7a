// The program's state as loaded: what the check after each test names, and what puts it back.
#include "tests/support/program_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/run_options.h"
#include "engine/platform_query.h"
#include "platform/host/virtual_notebook.h"
#include "tests/support/notebook.h"
#include "tests/support/program_symbols.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/layout.h"
#include "tui/screen.h"

namespace {

using Names = std::vector<std::string>;

TEST(RestoreLoadedState, PutsBackTheTextsTheProgramWritesInPlace)
{
    const ProgramStateGuard guard;
    FillVersionSlot(MsgIncompatibleVersion, "10.05");
    FillVersionSlot(MsgUpdateFirst, "F.1");
    SetProgressPercent(WritableMessageText(MsgProgressPercent), 100);
    EXPECT_EQ(StateChangedSinceLoad(),
              (Names{"IncompatibleVersionText", "ProgressPercentText", "UpdateFirstText", "VersionSlots"}));

    RestoreLoadedState();
    EXPECT_EQ(StateChangedSinceLoad(), Names{});
    // The placeholder is where it was: the next fill replaces it, not the fill before.
    FillVersionSlot(MsgIncompatibleVersion, "F.14");
    EXPECT_STREQ(MessageText(MsgIncompatibleVersion), "BIOS version F.14 is incompatible with this update");
}

TEST(RestoreLoadedState, PutsBackEveryChangeTheCheckNames)
{
    const ProgramStateGuard guard;
    InstallTestNotebook({});
    InitScreen();
    RunOptions.mode = RunModeUpdate;
    BoardId = 0x0412;
    ProgressBox.items[ProgressDetailLine].flags |= LineHidden;
    SetStatusText("68ABC.BIN");
    EXPECT_EQ(StateChangedSinceLoad(), (Names{"BoardId", "ProgressLines", "RunOptions", "StatusOverride"}));

    RestoreLoadedState();
    EXPECT_EQ(StateChangedSinceLoad(), Names{});
    EXPECT_THROW(Notebook(), MachineFault) << "the notebook is gone with the test";
    InstallTestNotebook({});
    InitScreen();
    DrawStatusLine("Update system BIOS");
    std::string shown;
    for (uint8_t column = 1; column <= 18; ++column) shown += char(Notebook().Video().CharacterAt(0, 24, column));
    EXPECT_EQ(shown, "Update system BIOS") << "no status override left";
}

// The guard takes its variables from the program's objects, so none is left out by hand: these were
// once missed by a list kept in this folder.
TEST(ProgramVariables, HoldEveryVariableOfTheProgramAndNoneOfTheTests)
{
    std::vector<std::string> names;
    for (const ProgramVariable& variable : ProgramVariables()) names.push_back(variable.name);
    for (const char* expected : {"FileDamagedBox", "PasswordPartSum", "BlockImage", "BankText", "Progress",
                                 "RunOptions", "RunOutcomeState", "TraceListener"})
        EXPECT_EQ(std::count(names.begin(), names.end(), expected), 1) << expected;
    // Read-only once loaded, and the virtual notebook's or the tests' own: not the program's state.
    for (const char* absent : {"MessageCatalogue", "UpdateChecks", "Loaded"})
        EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;
}

}  // namespace
