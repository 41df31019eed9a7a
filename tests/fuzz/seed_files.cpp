// quorin_fuzz_seeds DIR: writes the seeds that are binary files, made by the same builders as the
// tools' output: DIR/image_file (images of the image target's notebook), DIR/image_swap (a checked
// file and the one read afterwards) and DIR/password_file.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/fuzz/image_notebook.h"
#include "tools/common/whole_file.h"
#include "tools/password_file/password_file_writer.h"

namespace {

// Builds seed inputs from fixed tables and writes them into three directories under the one given
// as argument. Image seeds are a base image with one property changed, swap seeds join two images
// behind a length prefix, and password seeds go through the password file builder. Everything
// passes through Write, whose result main gathers into the exit code.
struct ImageSeed {
    const char* name;
    ImageSpec spec;
};

std::vector<ImageSeed> ImageSeeds()
{
    std::vector<ImageSeed> seeds = {
        {"accepted.bin", NotebookImage("0F.12", 2)},       {"threshold_version.bin", NotebookImage("0F.20", 3)},
        {"one_way_marker.bin", NotebookImage("0F.12", 4)}, {"key_mismatch.bin", NotebookImage("0F.12", 5)},
        {"probe_written.bin", NotebookImage("0F.12", 6)},  {"other_family.bin", NotebookImage("0F.12", 7)},
        {"header_only.bin", NotebookImage("0F.12", 8)},
    };
    // The edits go by position, so a seed inserted or moved in the list above must have its index
    // changed here too. Seeds 0 and 1 stay as built.
    seeds[2].spec.marker = OneWayMarker{MarkerPlace::At8000, 0x0001};
    seeds[3].spec.trailer = 0x00;
    seeds[4].spec.probeWords = {0x12345678, 0x9ABCDEF0, 0x0F1E2D3C, 0x4B5A6978};
    seeds[5].spec.family = "68XYZ";
    seeds[6].spec.fileLength = NotebookHeaderOffset + 32;
    return seeds;
}

struct PasswordSeed {
    const char* name;
    const char* password;
    PasswordFileForm form;
};

// The two full passwords differ in length because the forms do: 32 characters with the header, 66
// without.
const PasswordSeed PasswordSeeds[] = {
    {"with_header.bin", "secret", PasswordFileForm::WithHeader},
    {"without_header.bin", "secret", PasswordFileForm::WithoutHeader},
    {"with_header_empty.bin", "", PasswordFileForm::WithHeader},
    {"with_header_full.bin", "abcdefghijklmnopqrstuvwxyz012345", PasswordFileForm::WithHeader},
    {"without_header_full.bin", "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ!#%&",
     PasswordFileForm::WithoutHeader},
};

// The file the check reads holds the header alone; the one loaded afterwards is whole.
std::vector<uint8_t> SwapSeed(const ImageSpec& checked, const ImageSpec& loaded)
{
    const std::vector<uint8_t> first = BuildImage(checked), second = BuildImage(loaded);
    // The first image's length leads, low byte first: 0x0120 is stored as 0x20, 0x01. Two bytes
    // hold no more than 0xFFFF, so the checked image must be shorter than 64 KB for the prefix to
    // mark where the second begins.
    std::vector<uint8_t> seed = {uint8_t(first.size()), uint8_t(first.size() >> 8)};
    seed.insert(seed.end(), first.begin(), first.end());
    seed.insert(seed.end(), second.begin(), second.end());
    return seed;
}

struct SwapSeedFiles {
    const char* name;
    const char* loadedVersion;
    const char* loadedFamily;
};

// The second row differs from the first only in version, the third only in family, so each seed
// shows one kind of swap.
const SwapSeedFiles SwapSeeds[] = {
    {"same_image.bin", "0F.12", "68ABC"},
    {"other_version.bin", "0F.20", "68ABC"},
    {"other_family.bin", "0F.12", "68XYZ"},
};

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    // An empty result counts as a failure too, so no seed is written without contents.
    if (!bytes.empty() && WriteWholeFile(path.string(), bytes, true) == 0) return true;
    std::fprintf(stderr, "quorin_fuzz_seeds: cannot write %s\n", path.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorin_fuzz_seeds DIR\n");
        return 2;
    }
    const std::filesystem::path images = std::filesystem::path(argv[1]) / "image_file";
    const std::filesystem::path swaps = std::filesystem::path(argv[1]) / "image_swap";
    const std::filesystem::path passwords = std::filesystem::path(argv[1]) / "password_file";
    // Makes missing parents as well and accepts a directory that is already there, so the program
    // can be run again on the same DIR. A failure throws and ends the run before any seed is
    // written.
    std::filesystem::create_directories(images);
    std::filesystem::create_directories(swaps);
    std::filesystem::create_directories(passwords);
    bool written = true;
    // Write stands left of the && so that it runs even after an earlier failure: the other seeds
    // are still written, and one failure keeps the result false.
    for (const ImageSeed& seed : ImageSeeds()) written = Write(images / seed.name, BuildImage(seed.spec)) && written;
    ImageSpec checked = NotebookImage("0F.12", 2);
    // Ends the checked file 32 bytes after the header's offset; every swap seed shares it, and
    // only the loaded image varies.
    checked.fileLength = NotebookHeaderOffset + 32;
    for (const SwapSeedFiles& seed : SwapSeeds) {
        ImageSpec loaded = NotebookImage(seed.loadedVersion, 3);
        loaded.family = seed.loadedFamily;
        written = Write(swaps / seed.name, SwapSeed(checked, loaded)) && written;
    }
    for (const PasswordSeed& seed : PasswordSeeds)
        written = Write(passwords / seed.name, BuildPasswordFile(seed.password, seed.form).bytes) && written;
    return written ? 0 : 1;
}
