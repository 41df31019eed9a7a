// Kept screens beside the interactive tests.
#include "tests/support/golden.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

// Turns a screen dump into one text and holds it against a stored file. The comparison is of whole
// strings, so a change to the text format makes every kept file stale.
std::string DumpText(const ScreenDump& screen)
{
    std::string text;
    for (const std::string& row : screen.rows) text += row + "\n";
    for (const std::string& row : screen.attributes) text += row + "\n";
    return text + "cursor " + std::to_string(screen.cursorRow) + " " + std::to_string(screen.cursorColumn) + " " +
           (screen.cursorVisible ? "visible" : "hidden") + "\n";
}

void ExpectGolden(const ScreenDump& screen, const std::string& name)
{
    const std::string path = std::string(QUORIN_GOLDEN_DIR) + "/" + name + ".txt";
    if (!std::filesystem::exists(path)) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the failure is reported.
        std::ofstream(path, std::ios::binary) << DumpText(screen);
        ADD_FAILURE() << path << " was missing and is written now: look at it before it counts";
        return;
    }
    std::ifstream file(path, std::ios::binary);
    std::ostringstream kept;
    kept << file.rdbuf();
    EXPECT_EQ(DumpText(screen), kept.str()) << name;
}
