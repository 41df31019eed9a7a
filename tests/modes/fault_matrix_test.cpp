// The promise under every injected fault: the flash ends as the new image (outside what the
// program keeps) or as it was, and the exit code is 0 exactly when it is the new image.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

enum class Road { BlockUpdate, BlockUpdateThenReset, MailboxUpdate, Microcode };

const uint32_t SmallBanks = 32;
const uint32_t LogoStart = 0x18000, LogoSize = 0x4000;  // kept from the old flash on the block path
const uint32_t MicrocodeStart = 0x10000, MicrocodeSize = 0x20000;

struct RoadSetup {
    Road road;
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> profile;
};

const RoadSetup Roads[] = {
    {Road::BlockUpdate, "Block", {"/u"}, {"region4 = 0x18000 0x4000"}},
    {Road::BlockUpdateThenReset, "BlockThenReset", {"/u", "/x"}, {}},
    {Road::MailboxUpdate, "Mailbox", {"/u"}, {"mailbox = yes"}},
    {Road::Microcode, "Microcode", {"/m"}, {}},
};

UpdateMachine MachineFor(const RoadSetup& setup, const std::vector<std::string>& faults)
{
    UpdateMachine machine;
    machine.profile = setup.profile;
    machine.profile.insert(machine.profile.end(), faults.begin(), faults.end());
    if (setup.road == Road::Microcode) {
        machine.running.size = 0x40000;  // room for the microcode area
        machine.running.headerOffset = 0x3F000;
        machine.image.reset();
        machine.files = {{"MCU.BIN", MicrocodeFile(MicrocodeSize, 4)}};
    }
    return machine;
}

std::vector<uint8_t> NewFlash(const RoadSetup& setup, const UpdateMachine& machine, const UpdateResult& result)
{
    switch (setup.road) {
    case Road::BlockUpdate: return WithRange(result.image, result.flashBefore, LogoStart, LogoSize);
    case Road::Microcode: {
        std::vector<uint8_t> flash = result.flashBefore;
        const std::vector<uint8_t>& microcode = machine.files[0].second;
        std::copy(microcode.begin(), microcode.end(), flash.begin() + MicrocodeStart);
        return flash;
    }
    default: return result.image;
    }
}

// One run against the promise; the text says what broke it, empty when it held.
std::string Broken(const RoadSetup& setup, const std::vector<std::string>& faults)
{
    const UpdateMachine machine = MachineFor(setup, faults);
    const UpdateResult result = RunUpdate(machine, setup.arguments);
    std::ostringstream what;
    for (const std::string& fault : faults) what << fault << "; ";
    if (!result.run.exited) return what.str() + "did not exit: " + result.run.fault;
    const bool isNew = result.flashAfter == NewFlash(setup, machine, result);
    const bool isOld = result.flashAfter == result.flashBefore;
    if (!isNew && !isOld) return what.str() + "the flash is neither the new image nor the original";
    if ((result.run.exitCode == 0) != isNew)
        return what.str() + "exit code " + std::to_string(result.run.exitCode) + " with the " +
               (isNew ? "new" : "original") + " flash";
    return "";
}

struct WriteFaultCell {
    const RoadSetup* road;
    const char* key;  // fail_write or fail_buffer
    uint8_t status;
    uint16_t times;  // 0: always
};

std::string CellName(const WriteFaultCell& c)
{
    std::ostringstream name;
    name << c.road->name << (std::string(c.key) == "fail_buffer" ? "Buffer" : "Write") << "Status" << std::hex
         << std::uppercase << int(c.status) << (c.times == 0 ? "Always" : "Once");
    return name.str();
}

void PrintTo(const WriteFaultCell& c, std::ostream* out) { *out << CellName(c); }

std::vector<WriteFaultCell> WriteFaultCells()
{
    std::vector<WriteFaultCell> cells;
    for (const RoadSetup& road : Roads) {
        for (const char* key : {"fail_write", "fail_buffer"}) {
            if (std::string(key) == "fail_buffer" && road.road != Road::MailboxUpdate) continue;
            for (uint8_t status : {0x86, 0x58, 0x59})
                for (uint16_t times : {1, 0}) cells.push_back(WriteFaultCell{&road, key, status, times});
        }
    }
    return cells;
}

class WriteFaultMatrix : public testing::TestWithParam<WriteFaultCell> {};

// Every bank of the flash, or of the microcode area and its neighbours.
TEST_P(WriteFaultMatrix, EveryBankKeepsThePromise)
{
    const WriteFaultCell& c = GetParam();
    const bool microcode = c.road->road == Road::Microcode;
    const uint32_t first = microcode ? MicrocodeStart / 0x1000 - 1 : 0;
    const uint32_t last = microcode ? (MicrocodeStart + MicrocodeSize) / 0x1000 : SmallBanks - 1;
    for (uint32_t bank = first; bank <= last; ++bank) {
        std::ostringstream fault;
        fault << c.key << " = " << bank << " 0x" << std::hex << int(c.status) << std::dec << " " << c.times;
        EXPECT_EQ(Broken(*c.road, {fault.str()}), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, WriteFaultMatrix, testing::ValuesIn(WriteFaultCells()),
                         [](const testing::TestParamInfo<WriteFaultCell>& info) { return CellName(info.param); });

// Bad reads: of the saved copy (passes 1 and 2), of the read-backs (3 on), and reads that fail.
struct ReadFaultCell {
    const RoadSetup* road;
};

void PrintTo(const ReadFaultCell& c, std::ostream* out) { *out << c.road->name; }

class ReadFaultMatrix : public testing::TestWithParam<ReadFaultCell> {};

TEST_P(ReadFaultMatrix, EveryBadReadKeepsThePromise)
{
    const RoadSetup& road = *GetParam().road;
    const std::vector<std::string> passLists = {"1",   "2",     "1 2",     "1 2 3",       "1 2 3 4", "3",
                                                "3 4", "3 4 5", "3 4 5 6", "3 4 5 6 7 8", "1 3 5",   "2 4 6 8"};
    for (const std::string& passes : passLists) {
        for (const char* offset : {"0x00010", "0x14000", "0x19010", "0x1F010"}) {
            EXPECT_EQ(Broken(road, {"corrupt_read_passes = " + passes, std::string("corrupt_read_offset = ") + offset}),
                      "");
        }
    }
    for (int pass = 1; pass <= 8; ++pass) EXPECT_EQ(Broken(road, {"fail_read_pass = " + std::to_string(pass)}), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Roads, ReadFaultMatrix,
                         testing::Values(ReadFaultCell{&Roads[0]}, ReadFaultCell{&Roads[1]}, ReadFaultCell{&Roads[2]}),
                         [](const testing::TestParamInfo<ReadFaultCell>& info) { return std::string(info.param.road->name); });
// clang-format on

}  // namespace
