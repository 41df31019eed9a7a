// Whole runs of an update in a scratch folder.
#include "tests/support/update_scenario.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/support/notebook.h"

ImageSpec SmallImage(const std::string& version, uint32_t seed)
{
    // The flash is 0x20000 = 131072 bytes, and the header lies 0x1000 = 4096 bytes below its end.
    ImageSpec spec;
    spec.size = 0x20000;
    spec.headerOffset = 0x1F000;
    spec.version = version;
    spec.seed = seed;
    return spec;
}

namespace {

std::string TextIfThere(const std::string& path)
{
    // A file that cannot be opened reads as "", so a run that left no record looks the same here
    // as one that left an empty record.
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

UpdateResult RunUpdate(const UpdateMachine& machine, const std::vector<std::string>& arguments)
{
    ScratchDirectory scratch;
    UpdateResult result;
    // Bytes given in `flash` win over the image built from `running`, but the profile still takes
    // the size and header offset from `running`, so the two have to agree.
    result.flashBefore = machine.flash ? *machine.flash : BuildImage(machine.running);
    WriteFile(scratch.Path(), "FLASH.BIN", result.flashBefore);
    if (machine.image) {
        result.image = BuildImage(*machine.image);
        WriteFile(scratch.Path(), machine.imageName, result.image);
    }
    for (const auto& [name, bytes] : machine.files) WriteFile(scratch.Path(), name, bytes);
    DosEnvironment environment;
    if (!machine.recordFile.empty()) environment.push_back({"QUORINLOG", machine.recordFile});
    result.run = RunIn(scratch.Path(), ScenarioProfile(machine), arguments, environment);
    if (!machine.recordFile.empty()) result.record = TextIfThere(scratch.Path() + "/" + machine.recordFile);
    result.flashAfter = ReadFile(scratch.Path() + "/FLASH.BIN");
    const std::string screens = scratch.Path() + "/SCREENS.TXT";
    // Without a dump file the list stays empty, which ExpectSameAsHost counts as a failure.
    if (std::ifstream(screens).good()) result.screens = ReadScreenDumps(screens);
    return result;
}

std::vector<std::string> ScenarioProfile(const UpdateMachine& machine)
{
    // Numbers are written in decimal: a SmallImage gives flash_size = 131072 and header_offset =
    // 126976.
    std::vector<std::string> profile = {
        "flash_size = " + std::to_string(machine.running.size),
        "flash_file = FLASH.BIN",
        "header_offset = " + std::to_string(machine.running.headerOffset),
    };
    profile.insert(profile.end(), machine.profile.begin(), machine.profile.end());
    return profile;
}

std::string SpacedKeys(const std::string& keys, uint32_t stepMs)
{
    // Each token is one arrival: a key, or keys joined by '+' that come together.
    std::vector<std::string> arrivals;
    // The loop has no step of its own: each branch moves `at` past what it has read. For example,
    // "ab" in quotes followed by Enter+F10, with a step of 200, becomes @200 "a" @400 "b" @600
    // Enter F10.
    for (size_t at = 0; at < keys.size();) {
        if (keys[at] == ' ') {
            ++at;
        } else if (keys[at] == '"') {
            const size_t end = keys.find('"', at + 1);
            // Spaces and plus signs inside the quotes are keys like the others, and each character
            // gets quotes of its own.
            for (size_t i = at + 1; i < end; ++i) arrivals.push_back(std::string("\"") + keys[i] + "\"");
            at = end + 1;
        } else {
            // The last token has no space after it: find then gives npos, which min cuts to the
            // end of the text.
            const size_t end = std::min(keys.find(' ', at), keys.size());
            std::string together = keys.substr(at, end - at);
            // With a space in place of the plus sign, both keys stand behind a single @time and so
            // arrive together.
            std::replace(together.begin(), together.end(), '+', ' ');
            arrivals.push_back(together);
            at = end;
        }
    }
    std::string spaced;
    // The first key comes after one step, not at time 0. The product is taken in 64 bits: at
    // 100000 ms a step, 32 bits would overflow from the 42950th arrival on.
    for (size_t i = 0; i < arrivals.size(); ++i)
        spaced += "@" + std::to_string(uint64_t(stepMs) * (i + 1)) + " " + arrivals[i] + " ";
    return spaced;
}

std::string BankLines(const std::string& prefix, uint32_t banks)
{
    std::string text;
    // The division drops the remainder, so 32 banks give 16 texts ending in 0 and then 16 ending
    // in 1. No line feed is added: each text starts over at the left edge.
    for (uint32_t bank = 0; bank < banks; ++bank) text += "\r" + prefix + " " + std::to_string(bank / 16);
    return text;
}

std::string SuccessText(const std::string& fileName, const std::string& version)
{
    // Starts with a carriage return because bank texts end without a line end, so this can follow
    // BankLines directly.
    return "\rBIOS image was updated from " + fileName + " (" + version + ")\r\n" +
           "The new BIOS will be used the next time the machine is powered up\r\n"
           "\r\n"
           "Upon restarting, the screen may be blank for a\r\n"
           "few minutes and various LED lights may flash.\r\n"
           "Please do not attempt to interrupt or power down\r\n"
           "during this time.\r\n";
}

std::vector<uint8_t> WithRange(std::vector<uint8_t> bytes, const std::vector<uint8_t>& from, uint32_t offset,
                               uint32_t size)
{
    // Copies over bytes already there and does not grow the vector: both vectors must reach offset
    // + size. The caller's `bytes` is unchanged, being passed by value.
    std::copy(from.begin() + offset, from.begin() + offset + size, bytes.begin() + offset);
    return bytes;
}

// A flash command call reads as what the block asked for ("flash write"), without its offset, so
// that runs of banks fold.
std::vector<std::string> CallSummary(const QuorinRun& run)
{
    std::vector<std::string> calls;
    for (const std::string& line : LogLines(run, {"int15", "flash", "exit"})) {
        // The flash line takes the place of the int15 line just before it and loses its last word.
        // Once replaced, that entry no longer matches, so a second flash line after the same call
        // is kept whole, as is one that follows another call.
        if (line.rfind("flash ", 0) == 0 && !calls.empty() && calls.back() == "int15 E822 ebx=0000000A")
            calls.back() = line.substr(0, line.rfind(' '));
        else calls.push_back(line);
    }
    std::vector<std::string> summary;
    // Only neighbours are folded: j stops at the first line that differs, and a line that comes
    // back later starts a new count. Since calls[i] equals itself, j passes i at least once and
    // the loop moves on.
    for (size_t i = 0; i < calls.size();) {
        size_t j = i;
        while (j < calls.size() && calls[j] == calls[i]) ++j;
        summary.push_back(j - i == 1 ? calls[i] : calls[i] + " x" + std::to_string(j - i));
        i = j;
    }
    return summary;
}
