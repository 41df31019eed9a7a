// The real QUORIN.COM, its bytes unchanged, updates a flash on Bochs, which enforces segment limits:
// a stand-in DOS of the tests' own boots from the floppy, makes FWSIM.COM resident and runs QUORIN.COM
// /U, and every DOS and firmware call comes back with DS and ES at 64 KB limits. The console, exit
// code, flash and firmware log must be the host build's on the same machine.
#include <gtest/gtest.h>

#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bochs_run.h"
#include "tests/support/fixtures.h"
#include "tests/support/notebook.h"
#include "tests/support/run_folder.h"
#include "tests/support/update_scenario.h"

namespace {

const size_t SectorBytes = 512;
const std::string StartLine = "harness started\n";

struct BochsCase {
    const char* name;
    std::vector<std::string> profile;
};

void PrintTo(const BochsCase& c, std::ostream* out) { *out << c.name; }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Up to a sector's end with zeros.
void PadToSector(std::string& bytes)
{
    bytes.resize((bytes.size() + SectorBytes - 1) / SectorBytes * SectorBytes, '\0');
}

void PutWord32(std::string& at, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[offset + i] = char(value >> (8 * i));
}

// The stand-in, then its directory (the two command tails, then name, size and first sector of each
// file), then the files, each from a sector of its own.
std::string Floppy(const std::string& simulatorTail, const std::string& quorinTail,
                   const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string floppy = Text(ReadFile(BOCHS_DOS_PATH));
    PadToSector(floppy);
    std::string directory(SectorBytes, '\0');
    directory.replace(0, simulatorTail.size(), simulatorTail);
    directory.replace(64, quorinTail.size(), quorinTail);
    size_t sector = floppy.size() / SectorBytes + 1;
    std::string data;
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t entry = 128 + 32 * i;
        directory.replace(entry, files[i].first.size(), files[i].first);
        PutWord32(directory, entry + 16, uint32_t(files[i].second.size()));
        PutWord32(directory, entry + 20, uint32_t(sector + data.size() / SectorBytes));
        data += files[i].second;
        PadToSector(data);
    }
    return floppy + directory + data;
}

struct BochsRun {
    BochsResult result;
    std::vector<std::string> lines;            // the stand-in's lines, before the files
    std::map<std::string, std::string> files;  // each file a program wrote, as it left it
};

// After the start line: lines, and "file NAME SIZE" followed by SIZE bytes and a newline.
void Parse(BochsRun& run)
{
    const std::string& out = run.result.output;
    size_t at = out.find(StartLine);
    if (at == std::string::npos) return;
    at += StartLine.size();
    while (at < out.size()) {
        const size_t end = out.find('\n', at);
        if (end == std::string::npos) break;
        const std::string line = out.substr(at, end - at);
        at = end + 1;
        if (line.rfind("file ", 0) != 0) {
            run.lines.push_back(line);
            continue;
        }
        std::istringstream words(line.substr(5));
        std::string name;
        size_t size = 0;
        words >> name >> size;
        run.files[name] = out.substr(at, size);
        at += size + 1;
    }
}

// The file as a program left it, or "" when none wrote it.
std::string WrittenFile(const BochsRun& run, const std::string& name)
{
    const auto found = run.files.find(name);
    return found == run.files.end() ? std::string() : found->second;
}

std::string LineAfter(const BochsRun& run, const std::string& prefix)
{
    for (const std::string& line : run.lines) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "(missing)";
}

std::string Diagnosis(const BochsRun& run)
{
    std::string lines;
    for (const std::string& line : run.lines) lines += line + "\n";
    const std::string& log = run.result.log;
    return std::string(run.result.timedOut ? "timed out\n" : "") + "lines:\n" + lines + "log tail:\n" +
           (log.size() > 3000 ? log.substr(log.size() - 3000) : log);
}

// Bochs's BIOS takes the top 128 KB below 4 GB; the running flash's header lies under it.
const uint32_t RomHeaderOffset = 0x1F000, BiosBytes = 0x20000;

// The running flash's first 128 KB, then Bochs's BIOS: Bochs maps it so that it ends at 4 GB, where
// the 256 KB flash would be.
std::string RomImage(const std::vector<uint8_t>& flash, const std::string& bios)
{
    return std::string(flash.begin(), flash.begin() + BiosBytes) + bios;
}

// 256 KB of flash: 64 banks.
ImageSpec QuarterMegabyte(const std::string& version, uint32_t seed)
{
    ImageSpec spec;
    spec.size = 0x40000;
    spec.headerOffset = RomHeaderOffset;
    spec.version = version;
    spec.seed = seed;
    return spec;
}

// The floppy with the machine's files, the ROM image with its running flash, one boot.
BochsRun Boot(const UpdateMachine& machine, const UpdateResult& host)
{
    BochsRun run;
    const std::string bios = ReadWhole(BochsJob().romImage);
    if (bios.size() != BiosBytes) {
        run.result.log = "Bochs's BIOS is no longer 128 KB: the ROM image needs another layout";
        return run;
    }
    std::string profile;
    for (const std::string& line : ScenarioProfile(machine)) profile += line + "\r\n";
    const std::string floppy = Floppy("MACHINE.TXT", "/U",
                                      {{"FWSIM.COM", Text(ReadFile(BOCHS_FWSIM_COM_PATH))},
                                       {"QUORIN.COM", Text(ReadFile(QUORIN_COM_PATH))},
                                       {"MACHINE.TXT", profile},
                                       {"FLASH.BIN", Text(host.flashBefore)},
                                       {machine.imageName, Text(host.image)}});
    const std::filesystem::path folder = MakeRunFolder("quorin-bochs-dos");
    WriteWhole(folder / "floppy.img", floppy);
    WriteWhole(folder / "rom.bin", RomImage(host.flashBefore, bios));
    BochsJob job;
    job.bootImage = (folder / "floppy.img").string();
    job.romImage = (folder / "rom.bin").string();
    try {
        run.result = RunInBochs(job);
    } catch (const std::exception& error) {
        run.result.log = error.what();
    }
    std::filesystem::remove_all(folder);
    std::cout << "Bochs ran " << run.result.seconds << " s\n";
    Parse(run);
    return run;
}

class QuorinOnBochs : public testing::TestWithParam<BochsCase> {};

TEST_P(QuorinOnBochs, UpdatesAsTheHostBuildDoes)
{
    UpdateMachine machine;
    machine.running = QuarterMegabyte("0F.10", 1);
    machine.image = QuarterMegabyte("0F.20", 2);
    machine.profile = GetParam().profile;
    const UpdateResult host = RunUpdate(machine, {"/U"});

    const BochsRun run = Boot(machine, host);

    ASSERT_FALSE(run.result.timedOut) << Diagnosis(run);
    ASSERT_EQ(LineAfter(run, "FWSIM.COM MACHINE.TXT: "), "resident, exit code 0")
        << WrittenFile(run, "FWSIM.TXT") << Diagnosis(run);
    EXPECT_EQ(LineAfter(run, "before QUORIN.COM: "), "port 92h 00, A20 wraps, limits GS 64K, DS 64K, ES 64K");
    EXPECT_EQ(LineAfter(run, "QUORIN.COM /U: "), "exit code 0") << Diagnosis(run);
    // 64 KB at start-up, 4 GB while flat mode holds, 64 KB again from the exit's clean-up.
    EXPECT_EQ(LineAfter(run, "GS at QUORIN.COM's DOS calls: "), "64K 4G 64K");
    // Flat mode left: A20 as it found it, no 4 GB limit left behind.
    EXPECT_EQ(LineAfter(run, "at QUORIN.COM's exit: "), "port 92h 00, A20 wraps, limits GS 64K, DS 64K, ES 64K");
    EXPECT_TRUE(host.run.exited) << host.run.fault;
    EXPECT_EQ(host.run.exitCode, 0);

    EXPECT_EQ(WrittenFile(run, "CONSOLE.TXT"), host.run.output);
    EXPECT_NE(host.run.output.find("The new BIOS will be used the next time"), std::string::npos) << host.run.output;
    const std::string flashFile = WrittenFile(run, "FLASH.BIN");
    const std::vector<uint8_t> flash(flashFile.begin(), flashFile.end());
    EXPECT_TRUE(SameBytes(flash, host.image)) << "the flash is not the image";
    EXPECT_TRUE(SameBytes(flash, host.flashAfter)) << "the Bochs and host flash differ";
    EXPECT_EQ(TextFileLines(WrittenFile(run, "FWSIM.LOG")),
              LogLines(host.run, {"int15 ", "flash ", "int16 ", "power "}));

    // Each bulk call gives DS and ES their 4 GB limits back itself.
    for (const char* dropper : {"DOS", "firmware"}) {
        EXPECT_EQ(LineAfter(run, std::string("flat mode, each bulk call right after a ") + dropper + " call: "),
                  "CopyPhysical (DS 64K, ES 64K) ok SamePhysical (DS 64K, ES 64K) ok SumPhysicalDwords (DS 64K, ES "
                  "64K) ok FillPhysical (DS 64K, ES 64K) ok");
    }
    // 1193 (4A9h) timer ticks a millisecond, and the count asked for: a wait is never a tick short.
    EXPECT_EQ(LineAfter(run, "timer channel 2 counts written by DelayMs(2), WaitTimerTicks(1234h): "),
              "04A9 04A9 1234");
    // The wait ends once the count has run out (it goes on below zero), a few instructions after:
    // Bochs runs about 3.4 instructions a timer tick.
    const std::string after = LineAfter(run, "timer channel 2 right after WaitTimerTicks(1234h) returned: ");
    const unsigned long count = after.size() == 4 ? std::stoul(after, nullptr, 16) : 0;
    EXPECT_GE(count, 0xFFE0u) << after;
}

INSTANTIATE_TEST_SUITE_P(Bochs, QuorinOnBochs,
                         testing::Values(BochsCase{"BlockPath", {}}, BochsCase{"MailboxPath", {"mailbox = yes"}}),
                         testing::PrintToStringParamName());

}  // namespace
