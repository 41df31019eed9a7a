// The program's open files: what the exit closes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "base/open_files.h"
#include "platform/host/virtual_notebook.h"
#include "platform/platform.h"
#include "tests/support/notebook.h"

namespace {

// Opens one file three times, closes the middle handle by hand and leaves the other two to
// CloseOpenFiles. A read through each handle must then fault, which shows that none is still open.
TEST(OpenFiles, ExitClosesWhatIsStillOpenAndNothingElse)
{
    InstallTestNotebook({});
    const ScratchDirectory scratch;
    const std::string path = scratch.Path() + "/open_files_test.bin";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("data", file);
    std::fclose(file);

    const int16_t first = OpenProgramFile(path.c_str());
    const int16_t second = OpenProgramFile(path.c_str());
    const int16_t third = OpenProgramFile(path.c_str());
    ASSERT_GE(first, 0);
    ASSERT_GE(second, 0);
    ASSERT_GE(third, 0);
    // A failed open gives -1 and comes before the cleanup, so CloseOpenFiles must also cope with
    // an attempt that yielded no handle.
    EXPECT_EQ(OpenProgramFile((path + ".missing").c_str()), -1);
    CloseProgramFile(second);
    CloseOpenFiles();

    char byte;
    for (int16_t handle : {first, second, third})
        EXPECT_THROW(DosReadFile(handle, &byte, 1), MachineFault) << "handle " << handle << " still open";
    CloseOpenFiles();  // a second exit path closes nothing twice
    std::remove(path.c_str());
}

}  // namespace
