// Figures, not a test: quorin-fleet over a share of generated record files, a million runs on 1,000
// keys by default: a third as many machines, each run on three days, named by their SMBIOS UUID and
// serial. The processor time of each output form, against an awk that only counts the outcomes per
// board over the same files (the least any reader of them does).
//   quorin_fleet_benchmark [RECORDS [KEYS]]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Outcomes as a roll-out might see them: mostly updated, some refused by a rule or for AC power, a
// person's no, a few failed.
const char* const Outcomes[] = {
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,2,-,0",
    "refused,older-image,0,-,1",
    "refused,upgrade-path,0,-,1",
    "refused,on-battery,0,-,1",
    "declined,confirmation-declined,0,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,reset,0",
    "restored,write-failed,3,-,1",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "updated,-,1,-,0",
    "failed,verify-failed,3,-,1",
};
const char* const Boards[] = {"68AB", "71BD", "73CD", "0412"};
const unsigned RunsPerMachine = 3;

void WriteShare(const fs::path& share, unsigned records, unsigned keys)
{
    const unsigned machines = (records + RunsPerMachine - 1) / RunsPerMachine;
    for (unsigned key = 0; key < keys; ++key) {
        const fs::path folder = share / ("K" + std::to_string(key));
        fs::create_directories(folder);
        std::ofstream file(folder / "QUORIN.LOG", std::ios::binary);
        for (unsigned run = key; run < records; run += keys) {
            const unsigned machine = run % machines, day = run / machines, second = machine % 86400;
            char line[256];
            std::snprintf(line, sizeof line,
                          "Q3,2026-12-%02u,%02u:%02u:%02u,%s,1024,block,Acme,NB14,SN%07u,%08X-0000-4000-8000-%012X,-,"
                          "/U /C,68ABC.BIN,0F.10,0F.20,%s\r\n",
                          14 + day, second / 3600, second / 60 % 60, second % 60, Boards[machine % 4], machine, machine,
                          machine, Outcomes[run % (sizeof Outcomes / sizeof *Outcomes)]);
            file << line;
        }
    }
}

double ChildSeconds()
{
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The processor time (user and system) the command's processes took: steadier than the clock on a
// busy machine.
double SecondsOf(const std::string& command, int& status)
{
    const double before = ChildSeconds();
    status = std::system(command.c_str());
    return ChildSeconds() - before;
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned records = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 1000000;
    const unsigned keys = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1000;
    if (records == 0 || keys == 0) {
        std::fprintf(stderr, "usage: quorin_fleet_benchmark [RECORDS [KEYS]]\n");
        return 2;
    }
    const fs::path share = fs::temp_directory_path() / ("quorin_fleet_benchmark_" + std::to_string(::getpid()));
    WriteShare(share, records, keys);
    std::printf("quorin-fleet over %u records of %u machines in %u files:\n", records,
                (records + RunsPerMachine - 1) / RunsPerMachine, keys);
    int status = 0;
    // Field 4 is the board, field 16 the outcome.
    const double awk = SecondsOf("find '" + share.string() +
                                     "' -name QUORIN.LOG -print0 | xargs -0 awk -F, '{ n[$4 \",\" $16]++ } "
                                     "END { for (k in n) print k, n[k] }' >/dev/null",
                                 status);
    std::printf("  %-7s %.3f s of processor time (exit status %d)\n", "awk", awk, WEXITSTATUS(status));
    const char* const forms[] = {"", "--csv ", "--json "};
    for (const char* form : forms) {
        const double seconds = SecondsOf(
            std::string("'") + QUORIN_FLEET_TOOL + "' " + form + "'" + share.string() + "' >/dev/null 2>&1", status);
        std::printf("  %-7s %.3f s (exit status %d), %.1f times the awk\n", *form ? form : "text", seconds,
                    WEXITSTATUS(status), seconds / awk);
    }
    fs::remove_all(share);
    return 0;
}
