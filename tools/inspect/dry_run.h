// A dry run of /U: the program's own start-up steps and compatibility rules, run on a virtual
// notebook in this process against a copy of the running BIOS, with nothing written anywhere else.
#pragma once

#include <stdint.h>

#include <optional>
#include <string>
#include <vector>

#include "sim/machine_profile.h"

struct DryRunRequest {
    MachineProfile profile;                            // its flash_file is not read: `flash` stands for it
    std::vector<uint8_t> flash;                        // the running BIOS; empty: an erased flash
    std::optional<std::vector<uint8_t>> image;         // unset: only the start-up and the file name
    std::string imageName;                             // the user's name for it, for the report
    std::optional<std::vector<uint8_t>> passwordFile;  // what /P would read
    std::optional<std::vector<uint8_t>> checksumList;  // QUORIN.CRC beside the image, as on a key
    bool forceLogo = false;                            // /f
};

enum class Verdict { Update, Warn, Refuse };

struct ReportRow {
    std::string label;
    std::string text;
};

struct ReportSection {
    std::string title;
    std::vector<ReportRow> rows;
};

struct DryRunResult {
    std::vector<ReportSection> sections;
    Verdict verdict = Verdict::Refuse;
    std::string verdictText;           // the last line: "would update: ...", "would warn: ...", "would refuse: ..."
    std::string expectedFileName;      // the image file the firmware names; "" when it names none
    bool passwordFileRefused = false;  // start-up refused the password file; the rules shown go on without it
};

// Once per process: the program's state is global, as under DOS. Throws std::runtime_error
// when the dry run cannot be made (no temporary folder, a flash of the wrong size).
DryRunResult DryRun(const DryRunRequest& request);
