// A disk image as a USB key holds it: a partition table and one FAT partition with the given files
// in its root folder, made with Debian's mkfs.fat (dosfstools) and mcopy (mtools).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct KeyFile {
    std::string name;  // DOS 8.3 name in upper case
    std::vector<uint8_t> bytes;
};

// 16 heads of 63 sectors: the geometry DOSBox's imgmount takes with -size 512,63,16,CYLINDERS.
enum : uint32_t {
    KeySectorSize = 512,
    KeySectorsPerTrack = 63,
    KeyHeads = 16,
    KeyCylinderBytes = KeySectorSize * KeySectorsPerTrack * KeyHeads,
    KeyPartitionStart = KeySectorsPerTrack,  // sectors before the partition
    KeyMostCylinders = 1024,
    KeyFewestCylinders = 6,  // DOSBox takes an image of up to 2880 KB for a floppy without partitions
};

struct FatKey {
    uint32_t cylinders;
    std::string fatType;  // "FAT12" or "FAT16"
    uint64_t room;        // bytes the partition holds for files
};

// The cylinders that hold `bytes`, at least KeyFewestCylinders.
uint32_t CylindersFor(uint64_t bytes);
// Bytes the files take in clusters of `clusterBytes`.
uint64_t RoomNeeded(const std::vector<KeyFile>& files, uint32_t clusterBytes);

// Writes `path` (which must not exist yet) with `cylinders` cylinders. On failure returns false,
// removes what it wrote and says why in `error`.
bool WriteFatKey(const std::string& path, uint32_t cylinders, const std::vector<KeyFile>& files, FatKey& key,
                 std::string& error);
