// The key's disk image: a partition table written here, the FAT file system by mkfs.fat, the files
// by mcopy from a pipe, each read back from the key. Both programs start without a shell.
#include "tools/update_key/fat_image.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "tools/common/temporary_files.h"
#include "tools/common/whole_file.h"

// Makes a partitioned FAT disk image by driving mkfs.fat and mcopy as child processes. WriteFatKey
// opens a work file beside the target, has Build fill and verify it, and gives it the final name
// only after that. Build formats first, because the boot sector that mkfs.fat writes supplies the
// cluster size, room and FAT type that the room check and the partition table need. Run starts
// both programs and collects their status, output and messages; failures travel up as false with a
// text in `error`.
extern char** environ;

namespace {

// PartitionStartOffset counts bytes: 63 sectors of 512 are 32256.
enum : uint32_t { PartitionEntry = 446, PartitionStartOffset = KeyPartitionStart * KeySectorSize };
enum : uint8_t { TypeFat12 = 0x01, TypeFat16Small = 0x04, TypeFat16 = 0x06 };

struct ProgramRun {
    int status = -1;            // the exit status; -1 when it could not run or was stopped
    std::vector<uint8_t> data;  // its standard output
    std::string messages;       // its standard error, or why it could not run
};

// Runs a program with `arguments` (no shell), `input` on its standard input.
ProgramRun Run(const std::vector<std::string>& arguments, const std::vector<uint8_t>& input = {})
{
    ProgramRun run;
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) environment.push_back(*entry);
    environment.push_back("MTOOLS_SKIP_CHECK=1");  // the partition's geometry is ours, not a floppy's
    environment.push_back("MTOOLS_NO_VFAT=1");     // plain 8.3 entries, as DOS writes them
    // envp, and argv below, point into the strings of `environment` and `copies`. Those vectors
    // must be complete before the pointers are taken and must live until the spawn, since growing
    // them could move the strings.
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::vector<std::string> copies = arguments;
    std::vector<char*> argv;
    for (std::string& argument : copies) argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Close-on-exec keeps the child from inheriting the original pipe ends; the dup2 copies do not
    // carry the flag. A child that held the write end of its own input would never see it end.
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        run.messages = std::string("cannot start ") + arguments[0] + ": " + std::strerror(errno);
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    // An ignored signal stays ignored across exec, so the child gets SIGPIPE's default action
    // whatever this process has set.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawnp looks the program up in PATH and returns the error number itself instead of
    // setting errno.
    const int failed = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The parent gives up the child's ends. While it held a write end of `out` or `err`, reading
    // them would never reach end of file and the loop below would not finish.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        close(err[0]);
        run.messages = arguments[0] +
                       " not found: install the Debian packages dosfstools and mtools "
                       "(scripts/install-packages dosfstools mtools)";
        return run;
    }
    SetWorkingChild(pid);
    // The input goes in while the output comes out, so neither pipe fills and stops the other.
    size_t sent = 0;
    // With no input, closing at once shows the program end of file. Otherwise the pipe is made
    // non-blocking, so a large write comes back short instead of waiting while the program waits
    // for its output to be read.
    if (input.empty()) close(in[1]), in[1] = -1;
    else fcntl(in[1], F_SETFL, O_NONBLOCK);
    // A program that stops reading ends the input (EPIPE, not SIGPIPE): its own status says why.
    struct sigaction ignore = {};
    struct sigaction previous = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &previous);
    pollfd ends[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    // The run lasts until both outputs reach end of file, not until the input is sent. poll skips
    // entries whose descriptor is negative, which is how a finished pipe drops out.
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        if (poll(ends, in[1] >= 0 ? 3 : 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (in[1] >= 0 && ends[2].revents != 0) {
            const ssize_t wrote = write(in[1], input.data() + sent, input.size() - sent);
            if (wrote > 0) sent += size_t(wrote);
            // EAGAIN and EINTR only mean another try after the next poll. Any other error ends the
            // input, and so does the last byte, since the program waits for end of file.
            if ((wrote < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
                close(in[1]);
                in[1] = ends[2].fd = -1;
            }
        }
        for (int i = 0; i < 2; ++i) {
            // Any event leads to a read, including a bare hang-up: read then returns 0 and the
            // descriptor is closed below.
            if (ends[i].fd < 0 || ends[i].revents == 0) continue;
            uint8_t buffer[65536];
            const ssize_t got = read(ends[i].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                close(ends[i].fd);
                ends[i].fd = -1;
            } else if (i == 0) {
                run.data.insert(run.data.end(), buffer, buffer + got);
            } else {
                run.messages.append(reinterpret_cast<char*>(buffer), size_t(got));
            }
        }
    }
    if (in[1] >= 0) close(in[1]);
    sigaction(SIGPIPE, &previous, nullptr);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    // Cleared only after waitpid: once the child is reaped, the system may give its pid to another
    // process.
    SetWorkingChild(0);
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
    else run.messages += arguments[0] + " was stopped by signal " + std::to_string(WTERMSIG(status));
    // Exit status 0 with input left over must not pass as success, or a file cut short would count
    // as copied.
    if (sent != input.size() && run.status == 0) {
        run.status = -1;
        run.messages += arguments[0] + " did not read all of its input";
    }
    return run;
}

// The first line of the program's messages: the others repeat it.
std::string Said(const ProgramRun& run) { return run.messages.substr(0, run.messages.find('\n')); }

uint32_t Little(const uint8_t* bytes, int count)
{
    // Starts from the highest byte: 00h 02h gives 0200h, which is 512.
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
    // Sectors count from 1, heads and cylinders from 0. Sector 63 of the disk is cylinder 0, head
    // 1, sector 1, stored as 01 01 00; sector 6047, the last of 6 cylinders, is 5, 15, 63, stored
    // as 0F 3F 05. The ten cylinder bits reach 1023, enough for KeyMostCylinders.
    const uint32_t cylinder = lba / (KeyHeads * KeySectorsPerTrack);
    const uint32_t head = lba / KeySectorsPerTrack % KeyHeads;
    const uint32_t sector = lba % KeySectorsPerTrack + 1;
    bytes[0] = uint8_t(head);
    bytes[1] = uint8_t(sector | (cylinder >> 8 & 3) << 6);
    bytes[2] = uint8_t(cylinder);
}

// `room` counts only whole clusters for file data, without the reserved sectors, the FATs and the
// root folder.
struct BootSector {
    uint32_t clusterBytes;
    uint64_t room;
    std::string fatType;
};

// Takes the geometry from what mkfs.fat wrote instead of predicting its choices. `boot` may be
// partly filled when this returns false.
bool ReadBootSector(const std::string& path, BootSector& boot)
{
    uint8_t sector[KeySectorSize] = {};
    std::ifstream in(path, std::ios::binary);
    in.seekg(PartitionStartOffset);
    if (!in.read(reinterpret_cast<char*>(sector), sizeof sector)) return false;
    const uint32_t bytesPerSector = Little(sector + 11, 2), perCluster = sector[13];
    const uint32_t reserved = Little(sector + 14, 2), fats = sector[16], rootEntries = Little(sector + 17, 2);
    // The 16-bit sector count is 0 when the total does not fit it; the 32-bit field then holds the
    // number.
    const uint32_t total = Little(sector + 19, 2) != 0 ? Little(sector + 19, 2) : Little(sector + 32, 4);
    const uint32_t perFat = Little(sector + 22, 2);
    if (bytesPerSector == 0 || perCluster == 0) return false;
    // Root entries take 32 bytes each, rounded up to whole sectors: 512 entries fill 32 sectors of
    // 512 bytes.
    const uint32_t rootSectors = (rootEntries * 32 + bytesPerSector - 1) / bytesPerSector;
    const uint32_t overhead = reserved + fats * perFat + rootSectors;
    // Also keeps the unsigned subtraction below from wrapping.
    if (overhead >= total) return false;
    boot.clusterBytes = bytesPerSector * perCluster;
    // Sectors short of a full cluster hold no file data: 1003 sectors at 4 per cluster make 250
    // clusters, or 512000 bytes.
    boot.room = uint64_t((total - overhead) / perCluster) * boot.clusterBytes;
    boot.fatType = std::string(reinterpret_cast<char*>(sector + 54), 5);
    return boot.fatType == "FAT12" || boot.fatType == "FAT16";
}

// 0, or the errno of the failure.
int WritePartitionTable(const std::string& path, uint32_t cylinders, const std::string& fatType)
{
    // The whole disk, with the track before the partition. Six cylinders are 6048 sectors, of
    // which the partition gets 5985.
    const uint32_t sectors = cylinders * KeyHeads * KeySectorsPerTrack;
    uint8_t sector[KeySectorSize] = {};
    // Only the first of the four entries is filled. Its status byte stays 0, so the partition is
    // not marked active.
    uint8_t* entry = sector + PartitionEntry;
    PutChs(entry + 1, KeyPartitionStart);
    // The small FAT16 type stands for sector counts that fit 16 bits: 65 cylinders (65520 sectors)
    // get 04h, 66 (66528) get 06h.
    entry[4] = fatType == "FAT12" ? TypeFat12 : sectors < 65536 ? TypeFat16Small : TypeFat16;
    PutChs(entry + 5, sectors - 1);
    PutLittle(entry + 8, KeyPartitionStart, 4);
    PutLittle(entry + 12, sectors - KeyPartitionStart, 4);
    sector[510] = 0x55;
    sector[511] = 0xAA;
    // Opened without O_TRUNC, because the file system is already in the file; only sector 0 is
    // written.
    const int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0) return errno;
    // A short write need not set errno, so EIO keeps it from being returned as 0, which means
    // success.
    int error = pwrite(descriptor, sector, sizeof sector, 0) == ssize_t(sizeof sector) ? 0 : errno != 0 ? errno : EIO;
    if (close(descriptor) != 0 && error == 0) error = errno;
    return error;
}

// The work of WriteFatKey on the file `work` beside the key. The verdict comes from the key itself:
// each file is read back from it and compared with what was meant to go there.
bool Build(const std::string& work, const std::string& shown, uint32_t cylinders, const std::vector<KeyFile>& files,
           FatKey& key, std::string& error)
{
    const uint32_t sectors = cylinders * KeyHeads * KeySectorsPerTrack;
    // Gives the work file its full size; the bytes added read as zeros.
    if (truncate(work.c_str(), off_t(sectors) * KeySectorSize) != 0) {
        error = CannotWrite(shown, errno);
        return false;
    }
    const std::string start = std::to_string(KeyPartitionStart);
    // mkfs.fat takes its size in blocks of 1024 bytes, hence the halving: 5985 sectors become 2992
    // blocks. The offset and -h both give the sectors before the partition, the latter for the
    // boot sector's hidden-sector field.
    const ProgramRun format = Run({"mkfs.fat", "--offset=" + start, "-h", start, "-g", "16/63", "-n", "QUORIN", work,
                                   std::to_string((sectors - KeyPartitionStart) / 2)});
    if (format.status != 0) {
        error = "cannot write " + shown + ": mkfs.fat failed: " + Said(format);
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
    if (const int failure = WritePartitionTable(work, cylinders, boot.fatType)) {
        error = CannotWrite(shown, failure);
        return false;
    }
    // mtools takes the byte offset of the partition after "@@", here "@@32256", and "::" below
    // means the root of that image.
    const std::string partition = work + "@@" + std::to_string(PartitionStartOffset);
    for (const KeyFile& file : files) {
        const ProgramRun copy = Run({"mcopy", "-i", partition, "-", "::" + file.name}, file.bytes);
        if (copy.status != 0) {
            error = "cannot write " + shown + ": mcopy could not copy " + file.name + " onto it: " + Said(copy);
            return false;
        }
    }
    // A second pass after all copies, so that damage a later copy did to an earlier file shows as
    // well.
    for (const KeyFile& file : files) {
        const ProgramRun back = Run({"mcopy", "-n", "-i", partition, "::" + file.name, "-"});
        if (back.status != 0 || back.data != file.bytes) {
            error = "cannot write " + shown + ": " + file.name + " does not read back from it as written" +
                    (back.messages.empty() ? "" : " (" + Said(back) + ")");
            return false;
        }
    }
    return true;
}

}  // namespace

uint32_t CylindersFor(uint64_t bytes)
{
    // Rounded up to cylinders of 516096 bytes: 3 MB (3145728 bytes) needs 7, while 1 byte needs 1
    // and is raised to 6.
    const uint64_t cylinders = (bytes + KeyCylinderBytes - 1) / KeyCylinderBytes;
    return uint32_t(std::max<uint64_t>(cylinders, KeyFewestCylinders));
}

uint64_t RoomNeeded(const std::vector<KeyFile>& files, uint32_t clusterBytes)
{
    uint64_t needed = 0;
    // Each file is rounded up by itself. With 2048-byte clusters, 2049 bytes take 4096 and an
    // empty file takes none.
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
    PartFile work;
    if (const int failure = work.Create(target)) {
        error = "cannot write beside " + path + ": " + std::strerror(failure);
        return false;
    }
    if (!Build(work.Path(), path, cylinders, files, key, error)) return false;
    // Closed before the commit, so a write error that only shows at closing keeps the image from
    // getting its final name.
    int failure = work.Close();
    // A link, unlike a rename, never replaces a file that appeared meanwhile.
    if (failure == 0) failure = work.Commit(false);
    if (failure == EEXIST) error = path + " exists; nothing is overwritten";
    else if (failure != 0) error = CannotWrite(path, failure);
    return failure == 0;
}
