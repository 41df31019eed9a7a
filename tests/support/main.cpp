// The host tests' entry: also the fresh process in which each run of the whole program happens.
#include <gtest/gtest.h>

#include "platform/host/run_quorin.h"

int main(int argc, char** argv)
{
    if (IsQuorinChild(argc, argv)) return RunQuorinChild();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
