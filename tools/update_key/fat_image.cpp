// The key's disk image: a partition table written here, the FAT file system by mkfs.fat, the files
// by mcopy. Both programs are started without a shell, each argument as it is.
#include "tools/update_key/fat_image.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

extern char** environ;

namespace {

namespace fs = std::filesystem;

enum : uint32_t { PartitionEntry = 446, PartitionStartOffset = KeyPartitionStart * KeySectorSize };
enum : uint8_t { TypeFat12 = 0x01, TypeFat16Small = 0x04, TypeFat16 = 0x06 };

// Runs a program with `arguments`; its messages go to `output`. Exit status, or -1.
int Run(const std::vector<std::string>& arguments, std::string& output)
{
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back("MTOOLS_SKIP_CHECK=1");  // the partition's geometry is ours, not a floppy's
    environment.push_back("MTOOLS_NO_VFAT=1");     // plain 8.3 entries, as DOS writes them
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    char logPattern[] = "/tmp/quorin-make-key-XXXXXX";
    const int log = mkstemp(logPattern);
    if (log < 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, log, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
    pid_t pid = 0;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = -1;
    if (failed == 0) waitpid(pid, &status, 0);
    close(log);
    std::ifstream in(logPattern);
    output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(logPattern);
    if (failed != 0) {
        output = arguments[0] +
                 " not found: install the Debian packages dosfstools and mtools "
                 "(scripts/install-packages dosfstools mtools)";
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Little(const uint8_t* bytes, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

void PutLittle(uint8_t* bytes, uint32_t value, int count)
{
    for (int i = 0; i < count; ++i) bytes[i] = uint8_t(value >> (8 * i));
}

// CHS bytes of a partition table entry: head, sector with cylinder bits 8-9, cylinder bits 0-7.
void PutChs(uint8_t* bytes, uint32_t lba)
{
    const uint32_t cylinder = lba / (KeyHeads * KeySectorsPerTrack);
    const uint32_t head = lba / KeySectorsPerTrack % KeyHeads;
    const uint32_t sector = lba % KeySectorsPerTrack + 1;
    bytes[0] = uint8_t(head);
    bytes[1] = uint8_t(sector | (cylinder >> 8 & 3) << 6);
    bytes[2] = uint8_t(cylinder);
}

struct BootSector {
    uint32_t clusterBytes;
    uint64_t room;
    std::string fatType;
};

bool ReadBootSector(const std::string& path, BootSector& boot)
{
    uint8_t sector[KeySectorSize] = {};
    std::ifstream in(path, std::ios::binary);
    in.seekg(PartitionStartOffset);
    if (!in.read(reinterpret_cast<char*>(sector), sizeof sector)) return false;
    const uint32_t bytesPerSector = Little(sector + 11, 2), perCluster = sector[13];
    const uint32_t reserved = Little(sector + 14, 2), fats = sector[16], rootEntries = Little(sector + 17, 2);
    const uint32_t total = Little(sector + 19, 2) != 0 ? Little(sector + 19, 2) : Little(sector + 32, 4);
    const uint32_t perFat = Little(sector + 22, 2);
    if (bytesPerSector == 0 || perCluster == 0) return false;
    const uint32_t rootSectors = (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
    const uint32_t overhead = reserved + fats * perFat + rootSectors;
    if (overhead >= total) return false;
    boot.clusterBytes = bytesPerSector * perCluster;
    boot.room = uint64_t((total - overhead) / perCluster) * boot.clusterBytes;
    boot.fatType = std::string(reinterpret_cast<char*>(sector + 54), 5);
    return boot.fatType == "FAT12" || boot.fatType == "FAT16";
}

bool WritePartitionTable(const std::string& path, uint32_t cylinders, const std::string& fatType)
{
    const uint32_t sectors = cylinders * KeyHeads * KeySectorsPerTrack;
    uint8_t sector[KeySectorSize] = {};
    uint8_t* entry = sector + PartitionEntry;
    PutChs(entry + 1, KeyPartitionStart);
    entry[4] = fatType == "FAT12" ? TypeFat12 : sectors < 65536 ? TypeFat16Small : TypeFat16;
    PutChs(entry + 5, sectors - 1);
    PutLittle(entry + 8, KeyPartitionStart, 4);
    PutLittle(entry + 12, sectors - KeyPartitionStart, 4);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
    out.write(reinterpret_cast<char*>(sector), sizeof sector);
    return bool(out);
}

// The work of WriteFatKey on the temporary file `work`.
bool Build(const std::string& work, uint32_t cylinders, const std::vector<KeyFile>& files, FatKey& key,
           std::string& error)
{
    const uint32_t sectors = cylinders * KeyHeads * KeySectorsPerTrack;
    if (truncate(work.c_str(), off_t(sectors) * KeySectorSize) != 0) {
        error = std::string("cannot size the image: ") + std::strerror(errno);
        return false;
    }
    std::string output;
    const std::string start = std::to_string(KeyPartitionStart);
    if (Run({"mkfs.fat", "--offset=" + start, "-h", start, "-g", "16/63", "-n", "QUORIN", work,
             std::to_string((sectors - KeyPartitionStart) / 2)},
            output) != 0) {
        error = "mkfs.fat failed: " + output;
        return false;
    }
    BootSector boot;
    if (!ReadBootSector(work, boot)) {
        error = "mkfs.fat wrote no FAT12 or FAT16 boot sector";
        return false;
    }
    key = FatKey{cylinders, boot.fatType, boot.room};
    const uint64_t needed = RoomNeeded(files, boot.clusterBytes);
    if (needed > boot.room) {
        error = "the key holds " + std::to_string(boot.room) + " bytes of files; these need " + std::to_string(needed) +
                ": give a larger --size or leave it out";
        return false;
    }
    if (!WritePartitionTable(work, cylinders, boot.fatType)) {
        error = "cannot write the partition table";
        return false;
    }
    char folderPattern[] = "/tmp/quorin-make-key-XXXXXX";
    if (mkdtemp(folderPattern) == nullptr) {
        error = "cannot make a temporary folder";
        return false;
    }
    const fs::path folder = folderPattern;
    bool copied = true;
    for (const KeyFile& file : files) {
        const fs::path host = folder / file.name;
        std::ofstream(host, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        if (Run({"mcopy", "-i", work + "@@" + std::to_string(PartitionStartOffset), host.string(), "::" + file.name},
                output) != 0) {
            error = "mcopy failed for " + file.name + ": " + output;
            copied = false;
            break;
        }
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return copied;
}

}  // namespace

uint32_t CylindersFor(uint64_t bytes)
{
    const uint64_t cylinders = (bytes + KeyCylinderBytes - 1) / KeyCylinderBytes;
    return uint32_t(std::max<uint64_t>(cylinders, KeyFewestCylinders));
}

uint64_t RoomNeeded(const std::vector<KeyFile>& files, uint32_t clusterBytes)
{
    uint64_t needed = 0;
    for (const KeyFile& file : files) needed += (file.bytes.size() + clusterBytes - 1) / clusterBytes * clusterBytes;
    return needed;
}

bool WriteFatKey(const std::string& path, uint32_t cylinders, const std::vector<KeyFile>& files, FatKey& key,
                 std::string& error)
{
    // Relative paths get "./", so that no name is taken for an option; mtools reads "@@" as an offset.
    const std::string target = path.empty() || path[0] == '/' ? path : "./" + path;
    if (target.find("@@") != std::string::npos) {
        error = "the image's path must not hold \"@@\"";
        return false;
    }
    std::string work = target + ".part-XXXXXX";
    const int fd = mkstemp(work.data());
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; a key image is read by whoever copies it to a stick.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    bool built = Build(work, cylinders, files, key, error);
    // A link, unlike a rename, never replaces a file that appeared meanwhile.
    if (built && link(work.c_str(), target.c_str()) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        built = false;
    }
    unlink(work.c_str());
    return built;
}
