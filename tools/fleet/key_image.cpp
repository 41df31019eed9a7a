// The FAT12/FAT16 reading of a key image: the partition, its boot sector, the root folder, the
// cluster chain of one file. Offsets are 64-bit and checked against the image before each read, and
// a chain may not be longer than the partition has clusters, so no image can make it read outside
// itself or loop.
#include "tools/fleet/key_image.h"

namespace {

enum : uint64_t {
    MbrBytes = 512,
    BootSignatureAt = 510,
    PartitionTableAt = 446,
    PartitionEntryBytes = 16,
    Partitions = 4,
    EntryBytes = 32,
    NameBytes = 11,
    Fat12Clusters = 4085,   // fewer clusters: FAT12
    Fat16Clusters = 65525,  // fewer clusters: FAT16; more: FAT32, which a key of ours never is
};

enum : uint8_t { AttributeVolume = 0x08, AttributeFolder = 0x10, EntryFree = 0x00, EntryDeleted = 0xE5 };

// The partition types a FAT12 or FAT16 partition carries.
const uint8_t FatPartitionTypes[] = {0x01, 0x04, 0x06, 0x0E};

uint32_t Byte(std::string_view d, uint64_t at) { return static_cast<unsigned char>(d[size_t(at)]); }
uint32_t Le16(std::string_view d, uint64_t at) { return Byte(d, at) | Byte(d, at + 1) << 8; }
uint32_t Le32(std::string_view d, uint64_t at) { return Le16(d, at) | Le16(d, at + 2) << 16; }

bool Holds(std::string_view d, uint64_t at, uint64_t bytes) { return at <= d.size() && d.size() - at >= bytes; }

struct Volume {
    uint64_t start;  // bytes into the image
    uint32_t sectorBytes, clusterSectors, clusters;
    uint64_t fatAt, fatBytes, rootAt, dataAt;
    uint32_t rootEntries;
    bool fat12;
};

bool PowerOfTwo(uint32_t value, uint32_t least, uint32_t most)
{
    return value >= least && value <= most && (value & (value - 1)) == 0;
}

std::string ReadBootSector(std::string_view disk, uint64_t start, Volume& v)
{
    if (!Holds(disk, start, MbrBytes)) return "its FAT partition lies beyond the image";
    v.start = start;
    v.sectorBytes = Le16(disk, start + 11);
    v.clusterSectors = Byte(disk, start + 13);
    const uint32_t reserved = Le16(disk, start + 14), fats = Byte(disk, start + 16);
    v.rootEntries = Le16(disk, start + 17);
    const uint32_t total = Le16(disk, start + 19) != 0 ? Le16(disk, start + 19) : Le32(disk, start + 32);
    const uint32_t fatSectors = Le16(disk, start + 22);
    if (!PowerOfTwo(v.sectorBytes, 512, 4096) || !PowerOfTwo(v.clusterSectors, 1, 128) || reserved == 0 || fats == 0 ||
        fats > 4 || fatSectors == 0)
        return "its FAT boot sector is not one this reader takes";
    if (v.rootEntries == 0) return "it is FAT32, which an update key of quorin-make-key never is";
    const uint64_t rootSectors = (uint64_t(v.rootEntries) * EntryBytes + v.sectorBytes - 1) / v.sectorBytes;
    const uint64_t dataSector = reserved + uint64_t(fats) * fatSectors + rootSectors;
    if (dataSector >= total) return "its FAT boot sector leaves no room for data";
    const uint64_t clusters = (total - dataSector) / v.clusterSectors;
    if (clusters >= Fat16Clusters) return "it is FAT32, which an update key of quorin-make-key never is";
    v.clusters = uint32_t(clusters);
    v.fat12 = clusters < Fat12Clusters;
    v.fatAt = start + uint64_t(reserved) * v.sectorBytes;
    v.fatBytes = uint64_t(fatSectors) * v.sectorBytes;
    v.rootAt = v.fatAt + uint64_t(fats) * v.fatBytes;
    v.dataAt = start + dataSector * v.sectorBytes;
    return "";
}

// The image itself when it starts with a FAT boot sector (a jump, then "FAT" where FAT12 and FAT16
// name themselves), else the first FAT partition of its table.
std::string FindVolume(std::string_view disk, Volume& v)
{
    const uint32_t jump = Byte(disk, 0);
    if ((jump == 0xEB || jump == 0xE9) && disk.substr(54, 3) == "FAT") return ReadBootSector(disk, 0, v);
    for (uint64_t i = 0; i < Partitions; ++i) {
        const uint64_t entry = PartitionTableAt + i * PartitionEntryBytes;
        const uint32_t type = Byte(disk, entry + 4);
        for (uint8_t fat : FatPartitionTypes)
            if (type == fat) return ReadBootSector(disk, uint64_t(Le32(disk, entry + 8)) * MbrBytes, v);
    }
    return "it has no FAT12 or FAT16 partition";
}

// The entry of `name` ("QUORIN  LOG": 8 + 3, blank-padded); "" when found, else why not.
std::string FindEntry(std::string_view disk, const Volume& v, const std::string& name,
                      const char (&padded)[NameBytes + 1], uint64_t& entry)
{
    for (uint32_t i = 0; i < v.rootEntries; ++i) {
        entry = v.rootAt + uint64_t(i) * EntryBytes;
        if (!Holds(disk, entry, EntryBytes)) return "its root folder lies beyond the end of the image";
        const uint32_t first = Byte(disk, entry);
        if (first == EntryFree) break;
        const uint32_t attributes = Byte(disk, entry + 11);
        if (first == EntryDeleted || (attributes & (AttributeVolume | AttributeFolder)) != 0) continue;
        if (disk.substr(size_t(entry), NameBytes) == std::string_view(padded, NameBytes)) return "";
    }
    return "its root folder holds no " + name;
}

uint32_t NextCluster(std::string_view disk, const Volume& v, uint32_t cluster, bool& inFat)
{
    const uint64_t offset = v.fat12 ? cluster + cluster / 2 : uint64_t(cluster) * 2;
    inFat = offset + 2 <= v.fatBytes && Holds(disk, v.fatAt + offset, 2);
    if (!inFat) return 0;
    const uint32_t value = Le16(disk, v.fatAt + offset);
    if (!v.fat12) return value;
    return cluster & 1 ? value >> 4 : value & 0xFFF;
}

// "QUORIN.LOG" as the root folder holds it; false for a name that is no 8.3 name.
bool PaddedName(const std::string& name, char (&padded)[NameBytes + 1])
{
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    const size_t extension = dot == std::string::npos ? 0 : name.size() - dot - 1;
    if (base == 0 || base > 8 || extension > 3) return false;
    for (size_t i = 0; i < NameBytes; ++i) padded[i] = ' ';
    padded[NameBytes] = '\0';
    for (size_t i = 0; i < base; ++i) padded[i] = name[i];
    for (size_t i = 0; i < extension; ++i) padded[8 + i] = name[dot + 1 + i];
    return true;
}

}  // namespace

bool LooksLikeDiskImage(std::string_view disk)
{
    return disk.size() >= MbrBytes && Byte(disk, BootSignatureAt) == 0x55 && Byte(disk, BootSignatureAt + 1) == 0xAA;
}

std::string ReadKeyFile(std::string_view disk, const std::string& name, std::vector<uint8_t>& bytes)
{
    bytes.clear();
    char padded[NameBytes + 1];
    if (!PaddedName(name, padded)) return name + " is no 8.3 name";
    if (!LooksLikeDiskImage(disk)) return "it is no disk image";
    Volume v = {};
    const std::string why = FindVolume(disk, v);
    if (!why.empty()) return why;
    uint64_t entry = 0;
    const std::string missing = FindEntry(disk, v, name, padded, entry);
    if (!missing.empty()) return missing;
    uint32_t cluster = Le16(disk, entry + 26);
    uint64_t left = Le32(disk, entry + 28);
    const uint64_t clusterBytes = uint64_t(v.clusterSectors) * v.sectorBytes;
    if (left > uint64_t(v.clusters) * clusterBytes) return name + " is larger than its partition";
    // Each cluster once at most: a chain that comes back to one is a loop.
    std::vector<bool> visited(v.clusters, false);
    while (left > 0) {
        if (cluster < 2 || cluster - 2 >= v.clusters || visited[cluster - 2])
            return name + "'s clusters leave the partition or go round in a loop";
        visited[cluster - 2] = true;
        const uint64_t at = v.dataAt + uint64_t(cluster - 2) * clusterBytes;
        const uint64_t take = left < clusterBytes ? left : clusterBytes;
        if (!Holds(disk, at, take)) return name + " lies beyond the end of the image";
        bytes.insert(bytes.end(), disk.begin() + long(at), disk.begin() + long(at + take));
        left -= take;
        bool inFat = false;
        cluster = NextCluster(disk, v, cluster, inFat);
        if (!inFat) return name + "'s cluster chain leaves its FAT";
    }
    return "";
}
