// The command-line parser: every switch, its combinations and its limits.
#include <gtest/gtest.h>

#include <memory>

#include "base/run_options.h"
#include "platform/host/virtual_notebook.h"
#include "program/command_line.h"
#include "tests/support/notebook.h"
#include "tests/support/program_state.h"

namespace {

// Runs ParseCommandLine on a table of argument lists and checks the global RunOptions it fills.
// The parser takes no parameters: it reads the arguments given to the notebook, which must
// therefore be installed first. PrintTo derives each test's name from the arguments, so the rows
// carry no names. The rows fix the grammar: slash and dash are alike, letter case does not matter
// for u, x and p, switches may share an argument, and a word without a slash or dash is passed
// over.
struct ParseCase {
    std::vector<std::string> arguments;
    bool valid;
    // A refused command line leaves the rest unchecked.
    uint16_t mode = 0;
    // Set by x, which chooses the mode only when neither u nor m does: "/x" alone gives Cmos,
    // while "/x" and "/u" in either order give Update with this at 1. Between u and m the later
    // one wins.
    uint16_t cmosReset = 0;
    uint16_t noExitToDos = 0;
    uint16_t powerCycle = 0;
    uint16_t forceLogo = 0;
    uint16_t passwordFileGiven = 0;
    // The argument after p is taken as it stands, even if it looks like a switch: with "/p" and
    // "/u" the name is "/u" and the mode stays None. Letters behind p in the same argument are not
    // read as switches, so "/pu" sets no mode. Twelve characters are the most: ABCDEFGH.BIN
    // passes, ABCDEFGHI.BIN is refused.
    std::string passwordFileName = {};
};

std::string Describe(const std::vector<std::string>& arguments)
{
    std::string text;
    // The brackets keep the argument bounds visible: [/u][/x] is not the same input as [/u/x].
    for (const std::string& argument : arguments) text += "[" + argument + "]";
    return text;
}

// A name from the arguments themselves: {"/p", "pw.bin"} is Slashp_pwDotbin.
void PrintTo(const ParseCase& c, std::ostream* out)
{
    // A test name may not be empty, so the empty list gets a word of its own.
    if (c.arguments.empty()) *out << "NoArguments";
    for (size_t i = 0; i < c.arguments.size(); ++i) {
        // The underscore tells split switches from joined ones: Slashu_Slashx against
        // SlashuSlashx. Without it both rows would have the same name, which googletest does not
        // accept.
        if (i > 0) *out << '_';
        for (char letter : c.arguments[i]) {
            // Test names take only letters, digits and underscores, so punctuation is spelled out;
            // a row with another mark needs its own case here.
            switch (letter) {
            case '/': *out << "Slash"; break;
            case '-': *out << "Dash"; break;
            case '!': *out << "Bang"; break;
            case '.': *out << "Dot"; break;
            default: *out << letter; break;
            }
        }
    }
}

constexpr uint16_t None = RunModeNone, Update = RunModeUpdate, Cmos = RunModeCmosResetOnly,
                   Microcode = RunModeMicrocode;
// The name expected when no p was given, which shows that the parser left the field alone.
const char* const DefaultName = "xxxxxxxx.BIN";

class CommandLine : public testing::TestWithParam<ParseCase> {};

TEST_P(CommandLine, FillsRunOptions)
{
    const ProgramStateGuard guard;
    const ParseCase& c = GetParam();
    InstallNotebook(std::make_unique<VirtualNotebook>(ProfileWith({})), c.arguments);
    SCOPED_TRACE(Describe(c.arguments));
    // A wrong verdict ends the case here, since the options are worth comparing only after an
    // accepted command line.
    ASSERT_EQ(ParseCommandLine(), c.valid);
    if (!c.valid) return;
    EXPECT_EQ(RunOptions.mode, c.mode);
    EXPECT_EQ(RunOptions.cmosReset, c.cmosReset);
    EXPECT_EQ(RunOptions.noExitToDos, c.noExitToDos);
    EXPECT_EQ(RunOptions.powerCycle, c.powerCycle);
    EXPECT_EQ(RunOptions.forceLogo, c.forceLogo);
    EXPECT_EQ(RunOptions.passwordFileGiven, c.passwordFileGiven);
    EXPECT_EQ(std::string(RunOptions.passwordFileName), c.passwordFileName);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLine,
    testing::Values(
        // arguments                    valid  mode       X  noExit cycle F  P  name
        ParseCase{{}, true, None, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/ux"}, true, Update, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/u", "/x"}, true, Update, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"-U", "-X"}, true, Update, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/u/x"}, true, Update, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/x"}, true, Cmos, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/x", "/u"}, true, Update, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/u", "/m"}, true, Microcode, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/m", "/u"}, true, Update, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/m", "/x"}, true, Microcode, 1, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/c", "/!"}, true, None, 0, 1, 1, 0, 0, DefaultName},
        ParseCase{{"/!", "/c"}, true, None, 0, 1, 1, 0, 0, DefaultName},
        ParseCase{{"/!"}, true, None, 0, 1, 0, 0, 0, DefaultName},
        ParseCase{{"/F"}, true, None, 0, 0, 0, 1, 0, DefaultName},
        ParseCase{{"/p", "pw.bin", "/u"}, true, Update, 0, 0, 0, 0, 1, "pw.bin"},
        ParseCase{{"/pu", "pw.bin"}, true, None, 0, 0, 0, 0, 1, "pw.bin"},
        ParseCase{{"/p", "/u"}, true, None, 0, 0, 0, 0, 1, "/u"},
        ParseCase{{"/P", "ABCDEFGH.BIN"}, true, None, 0, 0, 0, 0, 1, "ABCDEFGH.BIN"},
        ParseCase{{"update"}, true, None, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/"}, true, None, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"-"}, true, None, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/-u"}, true, Update, 0, 0, 0, 0, 0, DefaultName},
        ParseCase{{"/uz"}, false},
        ParseCase{{"/q"}, false},
        ParseCase{{"/u", "/p"}, false},
        ParseCase{{"/p", "ABCDEFGHI.BIN"}, false}),
    testing::PrintToStringParamName());
// clang-format on

}  // namespace
