// Reading QUORIN.LOG out of a key's disk image: a FAT12 volume made by mkfs.fat and mcopy (as
// quorin-make-key makes its partition), the same behind a partition table, and images damaged in
// each way a reader must not follow: no partition, a chain in a loop or out of the partition, a
// file larger than its partition, an image cut short.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/tools/tool_run.h"
#include "tools/fleet/key_image.h"

namespace {

std::string Records(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        char line[128];
        std::snprintf(line, sizeof line,
                      "Q2,2026-12-18,07:%02d:01,68AB,1024,block,/U,68ABC.BIN,0F.10,0F.20,updated,-,1,-,0\r\n", i % 60);
        text += line;
    }
    return text;
}

// A FAT12 volume of 64 KB whose root folder holds QUORIN.LOG with `log` (several clusters for the
// default).
std::vector<uint8_t> Volume(const std::string& log = Records(60))
{
    const std::string folder = FreshTestFolder();
    WriteFile(folder, "QUORIN.LOG", std::vector<uint8_t>(log.begin(), log.end()));
    const std::string image = folder + "VOLUME.IMG";
    const std::string command = "mkfs.fat -C '" + image + "' 64 >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -i '" + image +
                                "' '" + folder + "QUORIN.LOG' ::QUORIN.LOG";
    EXPECT_EQ(std::system(command.c_str()), 0) << "mkfs.fat and mcopy (dosfstools, mtools)";
    return ReadFile(image);
}

uint32_t Le16(const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; }

// Where the volume keeps its FAT and the file's first root entry.
size_t FatAt(const std::vector<uint8_t>& v) { return Le16(v, 14) * Le16(v, 11); }
size_t RootAt(const std::vector<uint8_t>& v) { return FatAt(v) + v[16] * Le16(v, 22) * Le16(v, 11); }
size_t LogEntry(const std::vector<uint8_t>& v)
{
    for (size_t at = RootAt(v);; at += 32)
        if (std::string(v.begin() + long(at), v.begin() + long(at) + 11) == "QUORIN  LOG") return at;
}

// FAT12: the entry of `cluster`.
void SetNext(std::vector<uint8_t>& v, uint32_t cluster, uint32_t next)
{
    const size_t at = FatAt(v) + cluster + cluster / 2;
    uint32_t word = Le16(v, at);
    word = cluster & 1 ? (word & 0x000F) | next << 4 : (word & 0xF000) | next;
    v[at] = uint8_t(word);
    v[at + 1] = uint8_t(word >> 8);
}

// The volume behind a partition table, from sector 63 as quorin-make-key places it.
std::vector<uint8_t> Partitioned(const std::vector<uint8_t>& volume)
{
    const size_t start = 63 * 512;
    std::vector<uint8_t> disk(start + volume.size(), 0);
    disk[446 + 4] = 0x01;  // FAT12
    disk[446 + 8] = 63;
    disk[510] = 0x55;
    disk[511] = 0xAA;
    std::copy(volume.begin(), volume.end(), disk.begin() + long(start));
    return disk;
}

std::string Read(const std::vector<uint8_t>& disk, std::vector<uint8_t>& bytes)
{
    return ReadKeyFile(std::string_view(reinterpret_cast<const char*>(disk.data()), disk.size()), "QUORIN.LOG", bytes);
}

TEST(KeyImage, ReadsTheRecordFileOfAVolumeAndOfAPartitionedDisk)
{
    const std::string log = Records(14);
    const std::vector<uint8_t> volume = Volume(log);
    for (const std::vector<uint8_t>& disk : {volume, Partitioned(volume)}) {
        std::vector<uint8_t> bytes;
        EXPECT_EQ(Read(disk, bytes), "");
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), log);
    }
}

struct DamageCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* why;
};

void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedKeyImage : public testing::TestWithParam<DamageCase> {};

TEST_P(DamagedKeyImage, IsRefusedWithWhyAndNothingReadOutsideIt)
{
    std::vector<uint8_t> disk = Volume();
    GetParam().damage(disk);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(Read(disk, bytes), GetParam().why);
    EXPECT_TRUE(bytes.size() <= disk.size());
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Damages, DamagedKeyImage,
    testing::Values(
        DamageCase{"NoBootSignature", [](std::vector<uint8_t>& d) { d[510] = 0; }, "it is no disk image"},
        DamageCase{"NoFatPartition",
                   [](std::vector<uint8_t>& d) {
                       d = Partitioned(d);
                       d[446 + 4] = 0x83;
                   },
                   "it has no FAT12 or FAT16 partition"},
        DamageCase{"PartitionBeyondTheImage",
                   [](std::vector<uint8_t>& d) {
                       d = Partitioned(d);
                       d[446 + 11] = 0x7F;
                   },
                   "its FAT partition lies beyond the image"},
        DamageCase{"NoRecordFile", [](std::vector<uint8_t>& d) { d[LogEntry(d)] = 0xE5; },
                   "its root folder holds no QUORIN.LOG"},
        DamageCase{"ChainInALoop", [](std::vector<uint8_t>& d) { SetNext(d, Le16(d, LogEntry(d) + 26) + 1, Le16(d, LogEntry(d) + 26)); },
                   "QUORIN.LOG's clusters leave the partition or go round in a loop"},
        DamageCase{"ChainOutOfThePartition", [](std::vector<uint8_t>& d) { SetNext(d, Le16(d, LogEntry(d) + 26), 0xF00); },
                   "QUORIN.LOG's clusters leave the partition or go round in a loop"},
        DamageCase{"LargerThanItsPartition",
                   [](std::vector<uint8_t>& d) {
                       d[LogEntry(d) + 31] = 0x7F;
                   },
                   "QUORIN.LOG is larger than its partition"},
        DamageCase{"CutShort", [](std::vector<uint8_t>& d) { d.resize(RootAt(d) + 2048); },
                   "QUORIN.LOG lies beyond the end of the image"},
        DamageCase{"Fat32", [](std::vector<uint8_t>& d) { d[17] = 0; d[18] = 0; },
                   "it is FAT32, which an update key of quorin-make-key never is"}),
    testing::PrintToStringParamName());
// clang-format on

// quorin-fleet over a key image named on its command line: the records of its QUORIN.LOG, each
// named by the image and the file; a damaged image is named with why, and nothing is counted.
TEST(QuorinFleetTool, ReadsTheRecordsOfAKeyImage)
{
    const std::vector<uint8_t> disk = Partitioned(Volume(Records(3)));
    const std::string folder = TestFolder();
    const std::string key = WriteFile(folder, "KEY.IMG", disk);
    const ToolRunApart run = RunToolApart(QUORIN_FLEET_TOOL, {"--csv", key});
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    EXPECT_NE(run.output.find("68AB,0F.20,updated,,,,3\r\n"), std::string::npos) << run.output;

    std::vector<uint8_t> cut = disk;
    cut.resize(63 * 512 + 1024);
    const std::string damaged = WriteFile(folder, "CUT.IMG", cut);
    const ToolRunApart refused = RunToolApart(QUORIN_FLEET_TOOL, {damaged});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.errors, "quorin-fleet: " + damaged +
                                  ": a disk image, but its root folder lies beyond the end of the image\n" +
                                  "quorin-fleet: no run record in 0 files\n");
}

// In a folder of runs in DOSBox, FWSIM.LOG sits beside the run record: it is left out whole with
// one line, not read line by line as records it is not.
TEST(QuorinFleetTool, LeavesOutAFolderLogThatHoldsNoRecords)
{
    const std::string folder = FreshTestFolder();
    const std::string run = folder + "run1/";
    std::filesystem::create_directories(run);
    const std::string records = Records(2);
    WriteFile(run, "RUN.LOG", std::vector<uint8_t>(records.begin(), records.end()));
    const std::string firmware = "int15 E800 ebx=00000000\r\nint15 530A ebx=00000001\r\n";
    WriteFile(run, "FWSIM.LOG", std::vector<uint8_t>(firmware.begin(), firmware.end()));
    const ToolRunApart walked = RunToolApart(QUORIN_FLEET_TOOL, {folder});
    EXPECT_EQ(walked.exitCode, 0) << walked.errors;
    EXPECT_EQ(walked.errors, "quorin-fleet: " + run + "FWSIM.LOG: left out, its first line is no run record\n");
    EXPECT_NE(walked.output.find("quorin-fleet: 2 records in 1 file:"), std::string::npos) << walked.output;
    // Named itself, a file is read line by line, whatever it holds.
    const ToolRunApart named = RunToolApart(QUORIN_FLEET_TOOL, {run + "FWSIM.LOG", run + "RUN.LOG"});
    EXPECT_NE(named.errors.find("FWSIM.LOG:1: record version"), std::string::npos) << named.errors;
}

}  // namespace
