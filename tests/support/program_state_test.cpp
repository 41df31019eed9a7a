// The program's state as loaded: what the check after each test names, and what puts it back.
#include "tests/support/program_state.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "base/run_options.h"
#include "engine/platform_query.h"
#include "platform/host/virtual_notebook.h"
#include "tests/support/notebook.h"
#include "tui/boxes.h"
#include "tui/dialog.h"
#include "tui/layout.h"
#include "tui/screen.h"

namespace {

using Names = std::vector<std::string>;

TEST(RestoreCatalogueTexts, PutsBackWhatTheProgramWritesInPlace)
{
    const ProgramStateGuard guard;
    FillVersionSlot(MsgIncompatibleVersion, "10.05");
    FillVersionSlot(MsgUpdateFirst, "F.1");
    SetProgressPercent(WritableMessageText(MsgProgressPercent), 100);
    EXPECT_EQ(StateChangedSinceLoad(), (Names{"message 27", "message 41", "message 42"}));

    RestoreCatalogueTexts();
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
    EXPECT_EQ(StateChangedSinceLoad(), (Names{"RunOptions", "BoardId", "ProgressBox lines"}));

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

}  // namespace
