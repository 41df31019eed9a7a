// The promise under every injected fault: the flash ends as the new image (outside what the
// program keeps) or as it was, and the run says which: the exit code is 0 exactly when it is the new
// image, or the full screen's last box says so. Where a fault leaves nothing that can make the flash
// whole, the run says plainly that the original could not be restored, exits 1 and does not switch
// the machine off, also when /C or /! asked for it and the full screen is left through its menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "tests/support/fixtures.h"
#include "tests/support/update_scenario.h"

namespace {

enum class Road { BlockUpdate, BlockUpdateThenReset, BlockUpdatePowerCycle, MailboxUpdate, Microcode, FullScreen };

const uint32_t SmallBanks = 32;
const uint32_t LogoStart = 0x18000, LogoSize = 0x4000;  // kept from the old flash on the block path
const uint32_t MicrocodeStart = 0x10000, MicrocodeSize = 0x20000;
const uint32_t MarkerOffset = 0x8000;  // where the one-way image of the marker rows carries it

struct RoadSetup {
    Road road;
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> profile;
    const char* powerDown = "";  // the full screen's way out under /C or /!: "cycle" or "off"
};

const RoadSetup Roads[] = {
    {Road::BlockUpdate, "Block", {"/u"}, {"region4 = 0x18000 0x4000"}},
    {Road::BlockUpdateThenReset, "BlockThenReset", {"/u", "/x"}, {}},
    // The alarm after a failure waits for a key.
    {Road::BlockUpdatePowerCycle, "BlockPowerCycle", {"/u", "/c"}, {"keys = Enter"}},
    {Road::MailboxUpdate, "Mailbox", {"/u"}, {"mailbox = yes"}},
    {Road::Microcode, "Microcode", {"/m"}, {}},
    {Road::FullScreen, "FullScreen", {}, {"cpu_vendor = AuthenticAMD"}},
    {Road::FullScreen, "FullScreenMailbox", {}, {"cpu_vendor = AuthenticAMD", "mailbox = yes"}},
    {Road::FullScreen, "FullScreenPowerCycle", {"/c"}, {"cpu_vendor = AuthenticAMD"}, "cycle"},
    {Road::FullScreen, "FullScreenPowerOff", {"/!"}, {"cpu_vendor = AuthenticAMD"}, "off"},
    {Road::FullScreen, "FullScreenMailboxPowerCycle", {"/c"}, {"cpu_vendor = AuthenticAMD", "mailbox = yes"}, "cycle"},
    {Road::FullScreen, "FullScreenMailboxPowerOff", {"/!"}, {"cpu_vendor = AuthenticAMD", "mailbox = yes"}, "off"},
};

// Every full-screen road, for the rows that end where the flash may not be whole.
const char* const FullScreenRoads[] = {
    "FullScreen",         "FullScreenMailbox",           "FullScreenPowerCycle",
    "FullScreenPowerOff", "FullScreenMailboxPowerCycle", "FullScreenMailboxPowerOff"};

const RoadSetup& RoadNamed(const std::string& name)
{
    for (const RoadSetup& road : Roads)
        if (road.name == name) return road;
    throw std::invalid_argument("no road " + name);
}

// The image of a row: plain, or one that carries the one-way marker (its warning answered).
enum class Image { Plain, OneWay };

UpdateMachine MachineFor(const RoadSetup& setup, const std::vector<std::string>& faults, Image image)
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
    if (image == Image::OneWay) {
        machine.image->marker = {MarkerPlace::At8000, 0x0001};
        machine.profile.push_back("one_way_query = suppress");  // the console asks nothing then
    }
    if (setup.road == Road::FullScreen) {
        // The confirmation, the one-way box when there is one, then "x" for each box (one after a
        // failure, two after success; in the menu it does nothing), Esc to leave, and F10 to the
        // question that asks: the power-off, or leaving a flash that is not whole.
        machine.profile.push_back("screen_dump = SCREENS.TXT");
        machine.profile.push_back(
            "keys = " +
            SpacedKeys(image == Image::OneWay ? "Enter F10 F10 \"xx\" Esc F10" : "Enter F10 \"xx\" Esc F10", 100));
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

// The original, with the one-way image's four marker bytes: the recovery writes them back too, so
// that the machine cannot go back below a one-way image it once took.
std::vector<uint8_t> OriginalFlash(const UpdateResult& result, Image image)
{
    if (image == Image::Plain) return result.flashBefore;
    return WithRange(result.flashBefore, result.image, MarkerOffset, 4);
}

bool Said(const UpdateResult& result, const std::string& text)
{
    if (result.run.output.find(text) != std::string::npos) return true;
    for (const ScreenDump& screen : result.screens)
        if (screen.Shows(text)) return true;
    return false;
}

enum class Ending { New, Original, NotWhole };

// What the run said of the flash, or why it said nothing one can trust.
std::string Mismatch(const RoadSetup& setup, const UpdateResult& result, Ending ending)
{
    const QuorinRun& run = result.run;
    // When its read-backs never come back whole the program cannot tell the original is back and
    // says so, also if the flash was whole after all: a false alarm is safe, a false "done" is not.
    const bool notWholeSaid = Said(result, "could not be restored") || Said(result, "failed to recover original");
    if (notWholeSaid && ending != Ending::New) {
        if (!run.exited) return "the machine went down (" + run.powerDown + run.fault + ") over a flash not whole";
        if (run.exitCode != 1) return "exit code " + std::to_string(run.exitCode);
        return Said(result, "Do not power off") ? "" : "it does not say not to power off";
    }
    if (notWholeSaid) return "it says the original is not back";
    if (ending == Ending::NotWhole) return "it does not say the original is not back";
    if (setup.road == Road::FullScreen) {
        const bool completeShown = Said(result, "Update complete");
        if (completeShown != (ending == Ending::New)) return "the boxes say otherwise";
        if (*setup.powerDown != '\0')
            return run.powerDown == setup.powerDown ? "" : "no power-down (" + run.powerDown + ") " + run.fault;
        return run.exited && run.exitCode == 0 ? "" : "the full screen did not end with 0: " + run.fault;
    }
    if (setup.road == Road::BlockUpdatePowerCycle) {
        if (run.powerDown != "cycle") return "no power cycle: " + run.fault;
        const bool alarm = run.output.find('\a') != std::string::npos;
        return alarm == (ending == Ending::Original) ? "" : "the alarm says otherwise";
    }
    if (!run.exited) return "did not exit: " + run.fault;
    return (run.exitCode == 0) == (ending == Ending::New) ? "" : "exit code " + std::to_string(run.exitCode);
}

// One run against the promise; the text says what broke it, empty when it held.
std::string Broken(const RoadSetup& setup, const std::vector<std::string>& faults, Image image = Image::Plain)
{
    const UpdateMachine machine = MachineFor(setup, faults, image);
    const UpdateResult result = RunUpdate(machine, setup.arguments);
    std::ostringstream what;
    what << setup.name << ": ";
    for (const std::string& fault : faults) what << fault << "; ";
    const bool isNew = result.flashAfter == NewFlash(setup, machine, result);
    const bool isOld = result.flashAfter == OriginalFlash(result, image);
    const Ending ending = isNew ? Ending::New : isOld ? Ending::Original : Ending::NotWhole;
    const std::string mismatch = Mismatch(setup, result, ending);
    if (mismatch.empty()) return "";
    const char* flash = isNew ? "the new flash" : isOld ? "the original flash" : "a flash neither new nor original";
    return what.str() + mismatch + ", with " + flash;
}

std::string Fault(const char* key, uint32_t bank, const std::string& rest)
{
    return std::string(key) + " = " + std::to_string(bank) + " " + rest;
}

std::string Hex(uint8_t status)
{
    std::ostringstream text;
    text << "0x" << std::hex << int(status);
    return text.str();
}

// Every bank of the flash, or of the microcode area and its neighbours.
std::vector<uint32_t> BanksOf(const RoadSetup& road)
{
    const bool microcode = road.road == Road::Microcode;
    const uint32_t first = microcode ? MicrocodeStart / 0x1000 - 1 : 0;
    const uint32_t last = microcode ? (MicrocodeStart + MicrocodeSize) / 0x1000 : SmallBanks - 1;
    std::vector<uint32_t> banks;
    for (uint32_t bank = first; bank <= last; ++bank) banks.push_back(bank);
    return banks;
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
        const bool mailbox = std::find(road.profile.begin(), road.profile.end(), "mailbox = yes") != road.profile.end();
        for (const char* key : {"fail_write", "fail_buffer"}) {
            if (std::string(key) == "fail_buffer" && !mailbox) continue;
            for (uint8_t status : {0x86, 0x58, 0x59})
                for (uint16_t times : {1, 0}) cells.push_back(WriteFaultCell{&road, key, status, times});
        }
    }
    return cells;
}

class WriteFaultMatrix : public testing::TestWithParam<WriteFaultCell> {};

TEST_P(WriteFaultMatrix, EveryBankKeepsThePromise)
{
    const WriteFaultCell& c = GetParam();
    for (uint32_t bank : BanksOf(*c.road))
        EXPECT_EQ(Broken(*c.road, {Fault(c.key, bank, Hex(c.status) + " " + std::to_string(c.times))}), "");
}

INSTANTIATE_TEST_SUITE_P(Cells, WriteFaultMatrix, testing::ValuesIn(WriteFaultCells()),
                         testing::PrintToStringParamName());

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
                         testing::Values(ReadFaultCell{&RoadNamed("Block")}, ReadFaultCell{&RoadNamed("BlockThenReset")},
                                         ReadFaultCell{&RoadNamed("Mailbox")}, ReadFaultCell{&RoadNamed("FullScreen")},
                                         ReadFaultCell{&RoadNamed("FullScreenMailbox")},
                                         ReadFaultCell{&RoadNamed("FullScreenPowerCycle")},
                                         ReadFaultCell{&RoadNamed("FullScreenMailboxPowerOff")}), testing::PrintToStringParamName());
// clang-format on

// Writes that answer success while the flash keeps other bytes. Only a read-back can see them, and
// verification compares regions 2 and beyond: region 1 (banks 0-15 here) and the logo area are the
// firmware's own and never compared, so a lie there is not seen by design; the rows leave them out.
struct LieCell {
    const RoadSetup* road;
    const char* mode;
    uint16_t times;
};

std::string LieName(const LieCell& c)
{
    return std::string(c.road->name) + (std::string(c.mode) == "flip" ? "Flip" : "Old") +
           (c.times == 0 ? "Always" : "Once");
}

void PrintTo(const LieCell& c, std::ostream* out) { *out << LieName(c); }

std::vector<LieCell> LieCells()
{
    std::vector<LieCell> cells;
    for (const char* road : {"Block", "BlockPowerCycle", "Mailbox", "FullScreen", "FullScreenMailbox",
                             "FullScreenPowerCycle", "FullScreenMailboxPowerOff"})
        for (const char* mode : {"flip", "old"})
            for (uint16_t times : {1, 0}) cells.push_back(LieCell{&RoadNamed(road), mode, times});
    return cells;
}

class LyingWriteMatrix : public testing::TestWithParam<LieCell> {};

TEST_P(LyingWriteMatrix, EveryComparedBankKeepsThePromise)
{
    const LieCell& c = GetParam();
    const bool logo = c.road->road == Road::BlockUpdate;
    for (uint32_t bank = 16; bank < SmallBanks; ++bank) {
        if (logo && bank >= LogoStart / 0x1000 && bank < (LogoStart + LogoSize) / 0x1000) continue;
        EXPECT_EQ(Broken(*c.road, {Fault("lie_write", bank, std::string(c.mode) + " " + std::to_string(c.times))}), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, LyingWriteMatrix, testing::ValuesIn(LieCells()), testing::PrintToStringParamName());

// Several failing banks, and a bank that programs during the update but not during the recovery:
// then nothing can make the flash whole, and the run must say so without switching the machine off.
struct ManyFaultsCase {
    const char* name;
    std::vector<std::string> faults;
};

void PrintTo(const ManyFaultsCase& c, std::ostream* out) { *out << c.name; }

class ManyFaults : public testing::TestWithParam<ManyFaultsCase> {};

TEST_P(ManyFaults, KeepThePromiseOnEveryRoad)
{
    for (const char* road : {"Block", "BlockThenReset", "BlockPowerCycle", "Mailbox"})
        EXPECT_EQ(Broken(RoadNamed(road), GetParam().faults), "");
    for (const char* road : FullScreenRoads) EXPECT_EQ(Broken(RoadNamed(road), GetParam().faults), "");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Rows, ManyFaults,
    testing::Values(
        ManyFaultsCase{"TwoBanksOnceEach", {"fail_write = 3 0x86 1", "fail_write = 20 0x86 1"}},
        ManyFaultsCase{"TwoBanksAlways", {"fail_write = 3 0x86", "fail_write = 20 0x86"}},
        ManyFaultsCase{"FourBanks", {"fail_write = 1 0x86 2", "fail_write = 9 0x86 1", "fail_write = 17 0x86 1",
                                     "fail_write = 30 0x86 1"}},
        // Bank 5 programs once, bank 20 never: the recovery cannot write bank 5 back.
        ManyFaultsCase{"BankFailsOnlyInTheRecovery", {"fail_write = 5 0x86 0 1", "fail_write = 20 0x86"}},
        ManyFaultsCase{"LastBankFailsOnlyInTheRecovery", {"fail_write = 31 0x86 0 1", "corrupt_read_passes = 3 4 5",
                                                          "corrupt_read_offset = 0x14000"}},
        // Refused as older after a bank that kept a flipped bit: the recovery meets the refusal again.
        ManyFaultsCase{"RefusedAsOlderAfterALie", {"lie_write = 20 flip", "fail_write = 25 0x58 0"}},
        ManyFaultsCase{"FlashBeginFails", {"fail_begin = yes"}},
        ManyFaultsCase{"FlashEndFails", {"fail_end = yes"}},
        ManyFaultsCase{"BeginAndEndFailWithABadBank", {"fail_begin = yes", "fail_end = yes", "fail_write = 7 0x86"}},
        ManyFaultsCase{"AcLostEarly", {"ac_lost_at_bank = 2"}},
        ManyFaultsCase{"AcLostLate", {"ac_lost_at_bank = 30"}},
        ManyFaultsCase{"AcLostThenABadBank", {"ac_lost_at_bank = 2", "fail_write = 25 0x86"}}),
    testing::PrintToStringParamName());
// clang-format on

// A one-way image whose update fails: the flash comes back as the original with the image's marker.
TEST(OneWayImageMatrix, FailuresEndWithTheOriginalAndTheMarker)
{
    for (const char* road : {"Block", "BlockPowerCycle", "Mailbox", "FullScreen", "FullScreenMailbox",
                             "FullScreenPowerOff", "FullScreenMailboxPowerCycle"}) {
        for (uint32_t bank : {0u, 8u, 16u, 31u})
            EXPECT_EQ(Broken(RoadNamed(road), {Fault("fail_write", bank, "0x86")}, Image::OneWay), "");
        EXPECT_EQ(Broken(RoadNamed(road), {"fail_write = 12 0x86 1"}, Image::OneWay), "");
        EXPECT_EQ(
            Broken(RoadNamed(road), {"corrupt_read_passes = 3 4 5", "corrupt_read_offset = 0x14000"}, Image::OneWay),
            "");
    }
}

}  // namespace
