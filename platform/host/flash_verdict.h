// What the notebook's flash holds after a run, judged from its bytes alone: the BIOS it held before
// the run, the new image of a file the program read, or neither (a flash that may not start).
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "sim/machine_profile.h"

enum class FlashHolds { Before, NewImage, Neither };

struct FlashJudgement {
    FlashHolds holds;
    std::string image;  // the file whose image it holds
};

struct ImageCandidate {
    std::string name;
    std::vector<uint8_t> bytes;
};

// The new image counts with the logo area as it was before (an update keeps it unless /f); the BIOS
// before counts with an image's one-way marker in it (a failed update's recovery writes it back too).
FlashJudgement JudgeFlash(const std::vector<uint8_t>& flash, const std::vector<uint8_t>& before,
                          const std::vector<ImageCandidate>& images, const ProfileRegion& logo);

// One line for a person: which of the three `flashName` holds.
std::string DescribeFlash(const FlashJudgement& judgement, const std::string& flashName);
