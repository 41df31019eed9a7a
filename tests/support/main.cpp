// The host tests' entry: also the fresh process in which each run of the whole program happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/host/run_quorin.h"
#include "tests/support/program_state.h"

namespace {

// Fails a test that leaves the program's state changed, then puts it back, so that the tests after it
// find the program as loaded whatever their order.
class ProgramStateCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override
    {
        const std::vector<std::string> changed = StateChangedSinceLoad();
        if (!changed.empty()) {
            std::string names;
            for (const std::string& name : changed) names += (names.empty() ? "" : ", ") + name;
            ADD_FAILURE() << "the test left the program's state changed: " << names
                          << "; a test that changes it puts it back (ProgramStateGuard, tests/support/program_state.h)";
        }
        RestoreLoadedState();
    }
};

}  // namespace

int main(int argc, char** argv)
{
    if (IsQuorinChild(argc, argv)) return RunQuorinChild();
    testing::InitGoogleTest(&argc, argv);
    RememberLoadedState();
    testing::UnitTest::GetInstance()->listeners().Append(new ProgramStateCheck);
    return RUN_ALL_TESTS();
}
