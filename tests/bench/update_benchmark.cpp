// Prints what an unattended update costs on the host build: firmware calls, bytes moved through
// the physical access calls, and host time per megabyte outside the virtual firmware. Figures
// only; nothing here passes or fails.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/run_quorin.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"

namespace {

// Times one unattended update for each flash size and prints its costs. MeasureUpdate writes a
// running flash and a newer image to a scratch folder, describes the machine in a profile, runs
// the program there with /u, and takes the firmware's own time off the measured total.
void MeasureUpdate(uint32_t flashSize)
{
    ScratchDirectory scratch;
    ImageSpec running;
    running.size = flashSize;
    running.headerOffset = flashSize - 0x1000;
    running.version = "0F.10";
    // The copy keeps the size and header offset, so the two images differ only in version and
    // seed.
    ImageSpec image = running;
    image.version = "0F.20";
    image.seed = 2;
    WriteFile(scratch.Path(), "FLASH.BIN", BuildImage(running));
    WriteFile(scratch.Path(), "68ABC.BIN", BuildImage(image));
    const std::vector<std::string> profile = {
        "flash_size = " + std::to_string(flashSize),
        "flash_file = FLASH.BIN",
        "header_offset = " + std::to_string(running.headerOffset),
        "region2 = 0x10000 " + std::to_string(flashSize - 0x10000),
    };
    const auto start = std::chrono::steady_clock::now();
    const QuorinRun run = RunIn(scratch.Path(), profile, {"/u"});
    const double wallNs =
        double(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count());
    const double megabytes = double(flashSize) / (1024.0 * 1024.0);
    // Nanoseconds to milliseconds: 50 ms in all with 20 ms of firmware leaves 30, or 10 per MB for
    // a 3 MB image.
    const double outsideMs = (wallNs - double(run.after.firmwareNanoseconds)) / 1e6;
    std::printf(
        "%4u KB image: exit %d, %u firmware calls, %llu bytes through physical access calls "
        "(%.1f per flash byte), %.1f ms outside the firmware (%.1f ms per MB), %.1f ms inside\n",
        flashSize / 1024, run.exited ? run.exitCode : -1, run.after.firmwareCalls,
        static_cast<unsigned long long>(run.after.physicalBytes), double(run.after.physicalBytes) / flashSize,
        outsideMs, outsideMs / megabytes, double(run.after.firmwareNanoseconds) / 1e6);
}

}  // namespace

int main(int argc, char** argv)
{
    // This check must precede any output: a process started as the child does only the child's
    // work and never measures.
    if (IsQuorinChild(argc, argv)) return RunQuorinChild();
    std::printf("Unattended update (/U) on the virtual notebook, block path with verification:\n");
    // 1 MB and 3 MB, printed as 1024 and 3072 KB.
    for (uint32_t size : {0x100000u, 0x300000u}) MeasureUpdate(size);
    return 0;
}
