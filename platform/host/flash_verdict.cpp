// The verdict on a flash after a run, from its bytes and the files it is compared with.
#include "platform/host/flash_verdict.h"

#include <algorithm>

namespace {

// Judges a flash by comparing its bytes with the contents before the run and with each candidate
// image, then words the result. JudgeFlash asks HoldsBefore first, so a flash that fits both
// descriptions counts as unchanged; the images follow in list order and the first match gives the
// name. The helpers index several vectors with one offset, so sizes must be compared before bytes
// are.
enum : uint32_t { MarkerSize = 4 };
// Where an image carries its one-way marker: at its start, else 0x8000 into it.
const uint32_t MarkerPlaces[] = {0, 0x8000};

// Compares the half-open range from `from` up to but excluding `to`; both vectors must reach `to`.
// An empty range is equal, as happens before the marker place at 0.
bool SameRange(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, size_t from, size_t to)
{
    return std::equal(a.begin() + long(from), a.begin() + long(to), b.begin() + long(from));
}

bool InLogo(size_t offset, const ProfileRegion& logo)
{
    // The subtraction comes after the start test, so it cannot wrap. With start 0x1000 and size
    // 0x100, offset 0x10FF is inside and 0x1100 is not.
    return logo.size != 0 && offset >= logo.start && offset - logo.start < logo.size;
}

bool HoldsImage(const std::vector<uint8_t>& flash, const std::vector<uint8_t>& before,
                const std::vector<uint8_t>& image, const ProfileRegion& logo)
{
    if (image.size() != flash.size()) return false;
    for (size_t i = 0; i < flash.size(); ++i) {
        // Each logo byte is judged singly, and may match either the image or the old flash.
        // Reading before[i] relies on JudgeFlash having found both flashes equally long.
        if (flash[i] != image[i] && !(InLogo(i, logo) && flash[i] == before[i])) return false;
    }
    return true;
}

// Every byte as before, but those of one marker place, which may be the image's.
bool HoldsBefore(const std::vector<uint8_t>& flash, const std::vector<uint8_t>& before,
                 const std::vector<ImageCandidate>& images)
{
    if (flash == before) return true;
    for (const ImageCandidate& image : images) {
        if (image.bytes.size() != flash.size()) continue;
        for (uint32_t place : MarkerPlaces) {
            const size_t end = place + MarkerSize;
            // A flash too small for this marker place is not compared there, which keeps the
            // ranges below within bounds.
            if (end > flash.size()) continue;
            if (SameRange(flash, before, 0, place) && SameRange(flash, image.bytes, place, end) &&
                SameRange(flash, before, end, flash.size()))
                return true;
        }
    }
    return false;
}

}  // namespace

FlashJudgement JudgeFlash(const std::vector<uint8_t>& flash, const std::vector<uint8_t>& before,
                          const std::vector<ImageCandidate>& images, const ProfileRegion& logo)
{
    if (flash.size() == before.size() && HoldsBefore(flash, before, images)) return {FlashHolds::Before, ""};
    for (const ImageCandidate& image : images) {
        if (flash.size() == before.size() && HoldsImage(flash, before, image.bytes, logo))
            return {FlashHolds::NewImage, image.name};
    }
    return {FlashHolds::Neither, ""};
}

std::string DescribeFlash(const FlashJudgement& judgement, const std::string& flashName)
{
    switch (judgement.holds) {
    case FlashHolds::Before: return flashName + " holds the BIOS it held before the run";
    case FlashHolds::NewImage: return flashName + " holds the new BIOS, " + judgement.image;
    case FlashHolds::Neither: break;
    }
    return flashName + " holds neither the new BIOS nor the one before: do not power off the notebook";
}
