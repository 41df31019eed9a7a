// The tests' notebooks on Bochs, built from the same description as the host build's run.
#include "bochs_machine.h"

#include <cstdio>

// The small notebook's image, with its header where it was, twice the size.
ImageSpec QuarterMegabyte(const std::string& version, uint32_t seed)
{
    ImageSpec spec = SmallImage(version, seed);
    spec.size = 0x40000;
    return spec;
}

namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

BochsDosJob UpdateJob(const UpdateMachine& machine, const UpdateResult& host, const std::string& keys,
                      const std::string& tail, BochsCpu cpu)
{
    BochsDosJob job;
    for (const std::string& line : ScenarioProfile(machine)) job.profile += line + "\r\n";
    job.keys = keys;
    job.tail = tail;
    job.flash = Text(host.flashBefore);
    if (machine.image) job.files.push_back({machine.imageName, Text(host.image)});
    for (const auto& [name, bytes] : machine.files) job.files.push_back({name, Text(bytes)});
    job.cpu = cpu;
    return job;
}

std::string VendorOf(BochsCpu cpu) { return cpu == BochsCpu::Intel ? "GenuineIntel" : "AuthenticAMD"; }

namespace {

// Bochs runs 4 million instructions an emulated second (bochs_run.cpp); the timer interrupts 1193182 /
// 65536 times a second.
const double InstructionsPerSecond = 4000000, TicksPerSecond = 1193182.0 / 65536;

}  // namespace

testing::AssertionResult LimitsWereDropped(const BochsDosRun& run)
{
    const std::string line = run.LineAfter("limits dropped while QUORIN.COM ran: ");
    unsigned long dos = 0, firmware = 0;
    if (std::sscanf(line.c_str(), "after DOS calls %lu, after firmware calls %lu", &dos, &firmware) != 2)
        return testing::AssertionFailure() << "no count of the limits dropped: " << line;
    if (dos == 0 || firmware == 0) return testing::AssertionFailure() << "nothing dropped the limits: " << line;
    return testing::AssertionSuccess() << line;
}

testing::AssertionResult NoTimerTickWasLost(const BochsDosRun& run)
{
    const std::string line = run.LineAfter("while QUORIN.COM ran: ");
    unsigned long instructions = 0, ticks = 0, inProgram = 0, callsOff = 0;
    if (std::sscanf(line.c_str(),
                    "instructions %lu, timer ticks %lu, of them in its own code %lu; its DOS and firmware calls "
                    "with interrupts disabled %lu",
                    &instructions, &ticks, &inProgram, &callsOff) != 4)
        return testing::AssertionFailure() << "no count of the timer's ticks: " << line;
    // Counted from wherever in a tick the program started: one fewer than the time holds at most.
    const double held = instructions / InstructionsPerSecond * TicksPerSecond;
    if (double(ticks) + 1 < held)
        return testing::AssertionFailure() << ticks << " timer ticks came in " << held << " ticks' time: " << line;
    // DOS and the firmware enable interrupts while they serve, so ticks that a program holds off come
    // late rather than never: a program that keeps them disabled shows at its next call. (No tick then
    // interrupts its own code either; the count says so, but a short run may see one tick there or none.)
    if (callsOff != 0)
        return testing::AssertionFailure()
               << "the program called DOS or the firmware with interrupts disabled: " << line;
    return testing::AssertionSuccess() << line;
}
