// The floppy holds the stand-in, then its directory (the two command tails, then name, size and first
// sector of each file), then the files, each from a sector of its own. Bochs maps a ROM image that
// ends at 4 GB: the running flash's first 128 KB, then Bochs's own BIOS, so the running header the
// firmware names lies in ROM where the program reads it.
#include "bochs_dos.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "tests/support/run_folder.h"

namespace {

const size_t SectorBytes = 512;
const size_t TailBytes = 64;
const std::string StartLine = "harness started\n";
// Bochs's BIOS takes the top 128 KB below 4 GB.
const size_t BiosBytes = 0x20000;
const size_t FlashBytes = 0x40000;

// Up to a sector's end with zeros.
void PadToSector(std::string& bytes)
{
    bytes.resize((bytes.size() + SectorBytes - 1) / SectorBytes * SectorBytes, '\0');
}

void PutWord32(std::string& at, size_t offset, uint32_t value)
{
    for (int i = 0; i < 4; ++i) at[offset + i] = char(value >> (8 * i));
}

std::string Floppy(const std::string& simulatorTail, const std::string& quorinTail,
                   const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string floppy = ReadWhole(BOCHS_DOS_PATH);
    PadToSector(floppy);
    std::string directory(SectorBytes, '\0');
    if (simulatorTail.size() >= TailBytes || quorinTail.size() >= TailBytes ||
        2 * TailBytes + 32 * files.size() > SectorBytes)
        throw std::runtime_error("the floppy's directory cannot hold the tails and files");
    directory.replace(0, simulatorTail.size(), simulatorTail);
    directory.replace(TailBytes, quorinTail.size(), quorinTail);
    size_t sector = floppy.size() / SectorBytes + 1;
    std::string data;
    for (size_t i = 0; i < files.size(); ++i) {
        const size_t entry = 2 * TailBytes + 32 * i;
        directory.replace(entry, files[i].first.size(), files[i].first);
        PutWord32(directory, entry + 16, uint32_t(files[i].second.size()));
        PutWord32(directory, entry + 20, uint32_t(sector + data.size() / SectorBytes));
        data += files[i].second;
        PadToSector(data);
    }
    return floppy + directory + data;
}

// After the start line: lines, and "file NAME SIZE" followed by SIZE bytes and a newline, which replace
// the file of that name.
void Parse(BochsDosRun& run)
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

}  // namespace

std::string BochsDosRun::File(const std::string& name) const
{
    const auto found = files.find(name);
    return found == files.end() ? std::string() : found->second;
}

std::string BochsDosRun::LineAfter(const std::string& prefix) const
{
    for (const std::string& line : lines) {
        if (line.rfind(prefix, 0) == 0) return line.substr(prefix.size());
    }
    return "(missing)";
}

std::string BochsDosRun::Diagnosis() const
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    const std::string& log = result.log;
    return std::string(result.timedOut ? "timed out\n" : "") + "lines:\n" + text +
           "FWSIM.COM said: " + File("FWSIM.TXT") + "\nlog tail:\n" +
           (log.size() > 3000 ? log.substr(log.size() - 3000) : log);
}

BochsDosRun RunOnBochs(const BochsDosJob& job)
{
    BochsDosRun run;
    const std::string bios = ReadWhole(BochsJob().romImage);
    if (bios.size() != BiosBytes || job.flash.size() != FlashBytes) {
        run.result.log = "the ROM image needs a 128 KB BIOS of Bochs's and a 256 KB flash";
        return run;
    }
    std::vector<std::pair<std::string, std::string>> files = {
        {"FWSIM.COM", ReadWhole(BOCHS_FWSIM_COM_PATH)},
        {"QUORIN.COM", ReadWhole(QUORIN_COM_PATH)},
        {"MACHINE.TXT", job.profile},
        {"FLASH.BIN", job.flash},
    };
    std::string simulatorTail = "MACHINE.TXT";
    if (!job.keys.empty()) {
        files.push_back({"KEYS.TXT", job.keys + "\r\n"});
        simulatorTail += " KEYS.TXT";
    }
    files.insert(files.end(), job.files.begin(), job.files.end());

    const std::filesystem::path folder = MakeRunFolder("quorin-bochs-dos");
    WriteWhole(folder / "floppy.img", Floppy(simulatorTail, job.tail, files));
    WriteWhole(folder / "rom.bin", job.flash.substr(0, BiosBytes) + bios);
    BochsJob boot;
    boot.bootImage = (folder / "floppy.img").string();
    boot.romImage = (folder / "rom.bin").string();
    boot.cpu = job.cpu;
    try {
        run.result = RunInBochs(boot);
    } catch (const std::exception& error) {
        run.result.log = error.what();
    }
    std::filesystem::remove_all(folder);
    // The stand-in hands back what the programs wrote; every other file is as the floppy brought it.
    run.files.insert(files.begin(), files.end());
    Parse(run);
    return run;
}
