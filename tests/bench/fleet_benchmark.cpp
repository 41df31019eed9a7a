// Figures, not a test: quorin-fleet over a share of generated record files, 100,000 runs on 1,000
// keys by default, timed from start to end of the program in each output form.
//   quorin_fleet_benchmark [RECORDS [KEYS]]
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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

void WriteShare(const fs::path& share, unsigned records, unsigned keys)
{
    for (unsigned key = 0; key < keys; ++key) {
        const fs::path folder = share / ("K" + std::to_string(key));
        fs::create_directories(folder);
        std::ofstream file(folder / "QUORIN.LOG", std::ios::binary);
        for (unsigned run = key; run < records; run += keys) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "Q2,2026-12-18,%02u:%02u:%02u,%s,1024,block,/U /C,68ABC.BIN,0F.10,0F.2%u,%s\r\n",
                          run / 3600 % 24, run / 60 % 60, run % 60, Boards[run % 4], run % 3,
                          Outcomes[run % (sizeof Outcomes / sizeof *Outcomes)]);
            file << line;
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const unsigned records = argc > 1 ? unsigned(std::strtoul(argv[1], nullptr, 10)) : 100000;
    const unsigned keys = argc > 2 ? unsigned(std::strtoul(argv[2], nullptr, 10)) : 1000;
    if (records == 0 || keys == 0) {
        std::fprintf(stderr, "usage: quorin_fleet_benchmark [RECORDS [KEYS]]\n");
        return 2;
    }
    const fs::path share = fs::temp_directory_path() / ("quorin_fleet_benchmark_" + std::to_string(::getpid()));
    WriteShare(share, records, keys);
    std::printf("quorin-fleet over %u records in %u files:\n", records, keys);
    const char* const forms[] = {"", "--csv ", "--json "};
    for (const char* form : forms) {
        const std::string command =
            std::string("'") + QUORIN_FLEET_TOOL + "' " + form + "'" + share.string() + "' >/dev/null 2>&1";
        const auto start = std::chrono::steady_clock::now();
        const int status = std::system(command.c_str());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("  %-7s %.3f s (exit status %d)\n", *form ? form : "text", seconds, WEXITSTATUS(status));
    }
    fs::remove_all(share);
    return 0;
}
