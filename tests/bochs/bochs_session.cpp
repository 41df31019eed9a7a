// One run of the real QUORIN.COM on Bochs under the stand-in DOS, for a person or a script: FWSIM.COM
// resident with the machine's profile and key script, then every file the run left in OUTDIR.
//   bochs_session [--amd] [--keys=TOKENS] [--tail=TAIL] OUTDIR MACHINE.TXT FLASH.BIN [FILE ...]
// MACHINE.TXT must name FLASH.BIN as its flash_file; FLASH.BIN is 256 KB with the running header in
// its first 128 KB. Exit code 0 when QUORIN.COM ended or the machine halted, 1 otherwise.
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bochs_dos.h"
#include "tests/support/run_folder.h"

namespace {

int Usage()
{
    std::cerr << "usage: bochs_session [--amd] [--keys=TOKENS] [--tail=TAIL] OUTDIR MACHINE.TXT FLASH.BIN [FILE ...]\n";
    return 2;
}

bool TakeOption(const std::string& argument, const std::string& name, std::string& value)
{
    if (argument.rfind(name, 0) != 0) return false;
    value = argument.substr(name.size());
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    BochsDosJob job;
    job.cpu = BochsCpu::Intel;
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--amd") job.cpu = BochsCpu::Amd;
        else if (!TakeOption(argument, "--keys=", job.keys) && !TakeOption(argument, "--tail=", job.tail))
            paths.push_back(argument);
    }
    if (paths.size() < 3) return Usage();
    const std::filesystem::path out = paths[0];
    job.profile = ReadWhole(paths[1]);
    job.flash = ReadWhole(paths[2]);
    for (size_t i = 3; i < paths.size(); ++i) {
        std::string name = std::filesystem::path(paths[i]).filename().string();
        for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
        job.files.push_back({name, ReadWhole(paths[i])});
    }

    const BochsDosRun run = RunOnBochs(job);
    std::filesystem::create_directories(out);
    for (const auto& [name, bytes] : run.files) WriteWhole(out / name, bytes);
    for (const std::string& line : run.lines) std::cerr << line << "\n";
    const std::string end = run.LineAfter("QUORIN.COM " + job.tail + ": ");
    const bool ended = !run.result.timedOut && (end.rfind("exit code ", 0) == 0 || end.rfind("halted on ", 0) == 0);
    if (!ended) std::cerr << run.Diagnosis();
    return ended ? 0 : 1;
}
